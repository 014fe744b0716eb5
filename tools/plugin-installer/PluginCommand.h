#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PluginFiles.h"
#include "SteamLibraries.h"
#include "TextSink.h"

namespace drovana::installer {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNotInstalled = 3;  // status: a game found lacks this version's plugin

// Held while one command changes a game folder; released when destroyed.
class FolderLock {
public:
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    virtual ~FolderLock() = default;
};

// What the program finds around it: Steam's folders, where this Drovana keeps its plugin files
// (the first folder holding one of them is used) and which of them this system's games need.
struct InstallerSetup {
    std::vector<SteamRoot> steamRoots;
    std::vector<std::string> pluginFolders;
    std::vector<const PluginFile*> neededFiles;
    std::string version;
    // Takes the lock of a game folder, calling `waiting` first when another drovana-plugin holds
    // it; null when there is none to take. Changes of one game folder never overlap.
    std::function<std::unique_ptr<FolderLock>(const std::string& folder,
                                              const std::function<void()>& waiting)>
        lockGameFolder;
    // The user who owns a path, and the user running the command: names for the fix of a folder
    // that refused a change. Empty when unknown.
    std::function<std::string(const std::string&)> ownerOf;
    std::string user;
    // Linux: a game's Proton prefix and a Windows-only game folder are told apart.
    bool linuxHost = false;
};

// drovana-plugin status|install|update|remove [--game ets2|ats|all] [--path GAME_FOLDER],
// --help, --version. Reports go to `out`, errors and warnings to `err`; returns the exit status.
int RunPluginCommand(const std::vector<std::string>& arguments, const InstallerSetup& setup,
                     TextSink& out, TextSink& err);

}  // namespace drovana::installer
