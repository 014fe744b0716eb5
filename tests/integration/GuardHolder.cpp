/*
 * Forks a child that takes the instance guard and keeps it until killed, and learns the outcome
 * over a pipe.
 */
#include "GuardHolder.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/linux/LockFileSingleInstance.h"

namespace drovana::testing {

GuardHolder StartGuardHolder(std::string_view name, uid_t asUser) {
    int report[2];
    if (::pipe(report) != 0) {
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A separate program shares none of our descriptors (a fork would share our guard).
        for (int fd = 3; fd < 1024; ++fd) {
            if (fd != report[1]) {
                ::close(fd);
            }
        }
        // The group goes first: once the user is changed, the right to change it is gone.
        if (asUser != ::geteuid() && (::setgid(asUser) != 0 || ::setuid(asUser) != 0)) {
            ::_exit(3);
        }
        LockFileSingleInstance guard;
        const char result = guard.acquire(name) ? '1' : '0';
        [[maybe_unused]] auto ignored = ::write(report[1], &result, 1);
        for (;;) {
            ::pause();
        }
    }
    ::close(report[1]);
    char result = 0;
    // A child that exits before writing leaves no write end open, so read returns 0 and acquired
    // is false.
    const bool got = ::read(report[0], &result, 1) == 1;
    ::close(report[0]);
    return {pid, got && result == '1'};
}

void KillHard(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace drovana::testing
