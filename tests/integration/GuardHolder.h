#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace drovana::testing {

// A child process that takes the instance guard and reports the result, then waits to be killed.
struct GuardHolder {
    pid_t pid = -1;
    bool acquired = false;
};

// The child takes the guard in the current folder, as a copy started there would.
GuardHolder StartGuardHolder(std::string_view name, uid_t asUser);
// Kills with SIGKILL, as a crash would, and reaps the process.
void KillHard(pid_t pid);

}  // namespace drovana::testing
