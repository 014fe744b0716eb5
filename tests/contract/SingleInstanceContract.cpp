/*
 * Checks that the guard shuts out a second process and becomes free again, both when its holder
 * releases it and when the holder is killed.
 */
#include "SingleInstanceContract.h"

namespace drovana::contract {
namespace {

TEST_P(SingleInstanceContract, SecondProcessSeesTheGuardHeldAndTakesItOnceReleased) {
    // The name holds spaces and a slash, which the adapter has to accept.
    const std::string name = harness().uniqueName("Drovana for ETS2/ATS");
    ASSERT_TRUE(harness().instance().acquire(name));
    EXPECT_FALSE(harness().anotherProcessAcquires(name));

    harness().instance().release();
    EXPECT_TRUE(harness().anotherProcessAcquires(name));
}

TEST_P(SingleInstanceContract, KilledHolderLeavesTheGuardFree) {
    const std::string name = harness().uniqueName("Drovana for ETS2/ATS");
    auto holder = harness().startHolder(name);
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(holder->holds());
    EXPECT_FALSE(harness().instance().acquire(name));
    // Called after a refused acquire: this must not stop the later one from succeeding.
    harness().instance().release();

    holder->kill();
    EXPECT_TRUE(harness().instance().acquire(name));
}

}  // namespace
}  // namespace drovana::contract
