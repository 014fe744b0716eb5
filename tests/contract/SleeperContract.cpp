/*
 * Checks that a sleeper waits at least as long as asked and does not wait for zero or negative
 * times. Elapsed time is read through the harness, so an adapter can answer from its own clock,
 * real or simulated.
 */
#include "SleeperContract.h"

namespace drovana::contract {

std::chrono::milliseconds MeasureWallClock(const std::function<void()>& calls) {
    const auto start = std::chrono::steady_clock::now();
    calls();
    // The cast drops the fraction, so 149.9 ms counts as 149 and misses a lower bound of 150.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

namespace {

using std::chrono::milliseconds;

TEST_P(SleeperContract, SleepsAtLeastTheTimeAskedFor) {
    Sleeper& sleeper = harness().sleeper();
    EXPECT_GE(harness().measure([&] { sleeper.sleepMilliseconds(150); }), milliseconds(150));
}

TEST_P(SleeperContract, NothingOrLessIsNoWait) {
    Sleeper& sleeper = harness().sleeper();
    const auto took = harness().measure([&] {
        sleeper.sleepMilliseconds(0);
        sleeper.sleepMilliseconds(-5);
    });
    // One allowance covers both calls; an adapter that took -5 as a huge unsigned wait would far
    // exceed it.
    EXPECT_LT(took, milliseconds(100));
    EXPECT_GE(took, milliseconds(0));
}

}  // namespace
}  // namespace drovana::contract
