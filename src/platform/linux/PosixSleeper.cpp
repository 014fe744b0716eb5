/*
 * Blocks the calling thread with nanosleep; zero or negative times return at once.
 */
#include "platform/linux/PosixSleeper.h"

#include <cerrno>
#include <ctime>

namespace drovana {

void PosixSleeper::sleepMilliseconds(int milliseconds) {
    if (milliseconds <= 0) {
        return;
    }
    timespec remaining{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1'000'000L};
    // An interrupted call leaves the unslept time in `remaining`, so the retry resumes the wait.
    while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

}  // namespace drovana
