#pragma once

#include <string>
#include <string_view>

#include "platform/SingleInstance.h"
#include "platform/linux/UniqueFd.h"

namespace drovana {

// The guard is an exclusive flock on a lock file in the current folder, the folder that holds
// config.cfg: two copies in one folder always meet, whatever their environment or the path
// they took to it, and the kernel drops the lock when the process ends, also on kill -9. The
// file is the player's own, mode 0600, so only the player's own processes can open it: another
// user can neither hold the guard against the player nor keep it from being taken, and nothing
// about it is listed where other users look (as an abstract socket name would be).
class LockFileSingleInstance final : public SingleInstance {
public:
    LockFileSingleInstance() = default;

    bool acquire(std::string_view name) override;
    void release() override;

    // The lock file's name for a guard name: "." + GuardNameStem + ".lock".
    static std::string lockFileName(std::string_view name);

private:
    UniqueFd lock_;
};

// The guard name with letters, digits, ".", "-" and "_" kept and anything else turned into "_"
// ("Drovana for ETS2/ATS" gives "Drovana_for_ETS2_ATS").
std::string GuardNameStem(std::string_view name);

}  // namespace drovana
