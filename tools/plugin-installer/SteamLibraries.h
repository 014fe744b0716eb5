#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace drovana::installer {

struct Game {
    std::string_view id;  // as on the command line: ets2, ats
    std::string_view name;
    std::string_view appId;
    std::string_view linuxExecutable;    // in bin/linux_x64
    std::string_view windowsExecutable;  // in bin/win_x64
};

const std::array<Game, 2>& KnownGames();
const Game* FindGame(std::string_view id);

// Which game's folder this is, told by the game's program in bin/linux_x64 or bin/win_x64;
// null when it is none of ours.
const Game* IdentifyGameFolder(const std::string& folder);

enum class SteamKind { Native, Flatpak, Snap };

struct SteamRoot {
    std::string path;
    SteamKind kind = SteamKind::Native;
};

// Where Steam lives for this user on Linux: the native folders, then Flatpak's and Snap's.
std::vector<SteamRoot> LinuxSteamRoots(const std::string& home, const std::string& xdgDataHome);

struct FoundGame {
    const Game* game = nullptr;
    std::string folder;
    SteamKind kind = SteamKind::Native;
    bool nativeBuild = false;   // the Linux program in bin/linux_x64
    bool windowsBuild = false;  // the Windows program in bin/win_x64
    // steamapps/compatdata/<appid>/pfx beside the game's folder, where Steam runs the Windows
    // game under Proton; empty when there is none.
    std::string protonPrefix;
};

// What the game's folder holds: which builds of the game, and a Proton prefix when the folder
// lies in a Steam library (<library>/steamapps/common/<folder>).
FoundGame DescribeGameFolder(const Game& game, const std::string& folder, SteamKind kind);

struct SteamSearch {
    std::vector<FoundGame> games;
    std::vector<std::string> libraries;
    // Listed in libraryfolders.vdf but not there (a disk not mounted, a library removed).
    std::vector<std::string> missingLibraries;
    // Files that could not be used, and why; the search goes on without them.
    std::vector<std::string> warnings;
};

// Every library of every root that exists (a root is a library itself), each listed once, and
// in them the installed copies of the wanted games.
SteamSearch FindGamesInSteam(const std::vector<SteamRoot>& roots,
                             const std::vector<const Game*>& wanted);

}  // namespace drovana::installer
