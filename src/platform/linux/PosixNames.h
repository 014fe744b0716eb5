#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace drovana {

// The POSIX name "/" + name of a shared-memory object or semaphore; nullopt for an empty name
// or one holding "/" (it would not name an object in the shared-memory folder).
std::optional<std::string> PosixObjectName(std::string_view name);

// Whether a file or object with this owner belongs to the user this process runs as.
bool OwnedByThisUser(unsigned int ownerUid);

}  // namespace drovana
