#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "PluginFiles.h"
#include "SteamLibraries.h"

namespace drovana::installer {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNotInstalled = 3;  // status: a game found lacks this version's plugin

// What the program finds around it: Steam's folders, where this Drovana keeps its plugin files
// (the first folder holding one of them is used) and which of them this system's games need.
struct InstallerSetup {
    std::vector<SteamRoot> steamRoots;
    std::vector<std::filesystem::path> pluginFolders;
    std::vector<const PluginFile*> neededFiles;
    std::string version;
};

// drovana-plugin status|install|remove [--game ets2|ats|all] [--path GAME_FOLDER], --help,
// --version. Reports go to `out`, errors and warnings to `err`; returns the exit status.
int RunPluginCommand(const std::vector<std::string>& arguments, const InstallerSetup& setup,
                     std::ostream& out, std::ostream& err);

}  // namespace drovana::installer
