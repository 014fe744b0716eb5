#pragma once

#include <string>

#include "platform/SingleInstance.h"
#include "platform/linux/UniqueFd.h"

namespace drovana {

// The guard is an exclusive flock on a per-user lock file: in the runtime directory when that
// is a usable private folder of this user, else in the fallback folder with the user id in the
// file's name. The kernel drops the lock when the process ends, also on kill -9.
class FlockSingleInstance final : public SingleInstance {
public:
    // `runtimeDirectory` is $XDG_RUNTIME_DIR (may be empty); `fallbackDirectory` is normally /tmp.
    FlockSingleInstance(std::string runtimeDirectory, std::string fallbackDirectory);

    bool acquire(std::string_view name) override;
    void release() override;

    // The lock file used for a guard name (for messages and tests).
    std::string lockPath(std::string_view name) const;

private:
    std::string runtimeDirectory_;
    std::string fallbackDirectory_;
    UniqueFd lock_;
};

// The guard name as a file name: letters, digits, ".", "-" and "_" stay, anything else becomes
// "_" ("Drovana for ETS2/ATS" gives "Drovana_for_ETS2_ATS").
std::string LockFileStem(std::string_view name);

}  // namespace drovana
