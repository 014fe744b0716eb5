#pragma once

#include <string>
#include <string_view>

#include "platform/SingleInstance.h"
#include "platform/linux/UniqueFd.h"

namespace drovana {

// The guard is a listening abstract unix socket whose name carries the guard name, the user id
// and the identity (device and inode) of the current folder, the folder that holds config.cfg:
// two copies of one user in one folder always meet, whatever their environment, and the kernel
// drops the socket when the process ends, also on kill -9. Abstract names have no owner, so a
// name held by a process of another user is passed over for the next one of a short series,
// which every copy of this user walks in the same order.
class SocketSingleInstance final : public SingleInstance {
public:
    SocketSingleInstance() = default;

    bool acquire(std::string_view name) override;
    void release() override;

    // The abstract socket name (without its leading NUL) of a guard in the current folder; the
    // `attempt`-th of the series. Empty when the current folder cannot be examined.
    static std::string socketName(std::string_view name, int attempt);

private:
    UniqueFd socket_;
};

// The guard name with letters, digits, ".", "-" and "_" kept and anything else turned into "_"
// ("Drovana for ETS2/ATS" gives "Drovana_for_ETS2_ATS").
std::string GuardNameStem(std::string_view name);

}  // namespace drovana
