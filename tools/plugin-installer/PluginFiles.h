#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace drovana::installer {

struct PluginFile {
    std::string_view name;
    std::string_view folder;  // inside the game folder, with '/'
    std::string_view loadedBy;
    bool forNativeGame = false;  // loaded by the native Linux game only
};

// libdrovana-telemetry.so for the native Linux game, drovana-telemetry.dll for the Windows game
// (also under Proton).
const std::array<PluginFile, 2>& OurPluginFiles();

std::string PluginPath(const std::string& gameFolder, const PluginFile& file);

// The version our plugin carries as "drovana-telemetry-version: <version>" in its bytes; empty
// when there is no such mark.
std::string FindVersionMark(std::string_view bytes);

// Whether version `a` comes before `b`: numbers compared as numbers, other parts as texts
// ("1.7.0" < "1.7.1" < "1.10.0").
bool IsOlderVersion(std::string_view a, std::string_view b);

struct InstalledPlugin {
    const PluginFile* file = nullptr;
    bool present = false;
    bool readable = false;
    std::string version;  // empty: present but without a version mark, or not readable
    // Set when the plugin's folder cannot be searched, so that whether the file is there cannot
    // be told: the system's reason.
    std::string unknownBecause;
};

InstalledPlugin InspectPlugin(const std::string& gameFolder, const PluginFile& file);

struct PluginSource {
    const PluginFile* file = nullptr;
    std::string path;
    std::string version;
};

struct FolderResult {
    bool ok = true;
    std::vector<std::string> lines;  // what was done, one line per file, or what went wrong
    std::string failedIn;            // the folder in which the failing step was refused
};

// Copies each source into the game folder: every new file is written beside its final name
// first, then all are renamed into place, so a failure leaves the game as it was (an older copy
// stays until its replacement is complete). Touches no file but ours.
FolderResult InstallPlugins(const std::string& gameFolder,
                            const std::vector<PluginSource>& sources);

// Removes our plugin files from the game folder, and nothing else.
FolderResult RemovePlugins(const std::string& gameFolder);

}  // namespace drovana::installer
