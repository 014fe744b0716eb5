#pragma once

#include <functional>
#include <memory>
#include <string>

#include "PluginCommand.h"

// What drovana-plugin asks of the system about a game folder; linux/ and win32/ implement it.
namespace drovana::installer {

// Linux: flock on the game folder itself, which every drovana-plugin of every user that changes
// the game takes, released by the kernel when the holder ends (also when killed). Windows: one
// mutex for the session. Calls `waiting` first when another holds it; null when it cannot be
// taken (the command then meets the folder's own error).
std::unique_ptr<FolderLock> LockGameFolder(const std::string& folder,
                                           const std::function<void()>& waiting);

// The name of the user who owns `path` (the user's number when it has no name); empty when the
// path cannot be looked at, or where the system does not tell.
std::string OwnerOf(const std::string& path);

// The user running the command, as OwnerOf names users.
std::string CurrentUser();

}  // namespace drovana::installer
