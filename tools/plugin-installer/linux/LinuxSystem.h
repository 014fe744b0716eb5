#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "PluginCommand.h"

namespace drovana::installer {

// flock on the game folder itself: every drovana-plugin of every user that changes this game
// takes it, and the kernel releases it when the holder ends, also when it is killed. Null when
// the folder cannot be opened (the command then fails on the folder anyway).
std::unique_ptr<FolderLock> LockGameFolder(const std::filesystem::path& folder,
                                           const std::function<void()>& waiting);

// The name of the user who owns `path` (the user's number when it has no name); empty when the
// path cannot be looked at.
std::string OwnerOf(const std::filesystem::path& path);

}  // namespace drovana::installer
