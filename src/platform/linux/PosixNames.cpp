/*
 * Builds the names and tests the ownership that the POSIX openers rely on, from their arguments
 * and the effective uid alone.
 */
#include "platform/linux/PosixNames.h"

#include <unistd.h>

namespace drovana {

std::optional<std::string> PosixObjectName(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) {
        return std::nullopt;
    }
    return "/" + std::string(name);
}

bool OwnedByThisUser(unsigned int ownerUid) {
    return ownerUid == ::geteuid();
}

}  // namespace drovana
