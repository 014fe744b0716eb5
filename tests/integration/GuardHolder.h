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

GuardHolder StartGuardHolder(std::string_view name, const std::string& runtimeDir,
                             const std::string& fallbackDir, uid_t asUser);
// Kills with SIGKILL, as a crash would, and reaps the process.
void KillHard(pid_t pid);

}  // namespace drovana::testing
