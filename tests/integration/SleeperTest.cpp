/*
 * Checks that signals arriving during a sleep do not shorten it: a second thread sends SIGUSR1 to
 * the sleeping one while the test times the call.
 */
#include "platform/linux/PosixSleeper.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace drovana {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::atomic<int> gSignalsSeen{0};
void CountSignal(int) {
    ++gSignalsSeen;
}

// The sleeper contract runs in LinuxContractTest.cpp; here what only POSIX has.
TEST(PosixSleeper, SignalsDoNotCutTheSleepShort) {
    struct sigaction action {};
    action.sa_handler = CountSignal;  // no SA_RESTART: nanosleep returns EINTR
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

    const pthread_t sleeping = ::pthread_self();
    std::thread interrupter([sleeping] {
        for (int i = 0; i < 3; ++i) {
            // The signals fall at about 60, 120 and 180 ms, well within the 400 ms sleep.
            std::this_thread::sleep_for(milliseconds(60));
            ::pthread_kill(sleeping, SIGUSR1);
        }
    });
    PosixSleeper sleeper;
    const auto start = Clock::now();
    sleeper.sleepMilliseconds(400);
    const auto slept = Clock::now() - start;
    // Must come before the old action is restored, as a late SIGUSR1 would end the process under
    // the default action.
    interrupter.join();
    ::sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_GE(gSignalsSeen.load(), 1);
    EXPECT_GE(slept, milliseconds(400));
}

}  // namespace
}  // namespace drovana
