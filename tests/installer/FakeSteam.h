#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "PluginCommand.h"

namespace drovana::installer::testing {

// A temporary HOME with Steam folders, libraries and games made of empty files, and a folder
// with this Drovana's (fake) plugin files. Its path holds a space and non-ASCII letters.
class FakeSteam {
public:
    FakeSteam();
    FakeSteam(const FakeSteam&) = delete;
    FakeSteam& operator=(const FakeSteam&) = delete;
    ~FakeSteam();

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path home() const { return root_ / "home"; }
    std::filesystem::path nativeSteam() const { return home() / ".local/share/Steam"; }

    // A library: its steamapps folder.
    std::filesystem::path AddLibrary(const std::filesystem::path& library) const;
    // The game's manifest in the library and the game's folder with its Linux program.
    std::filesystem::path AddGame(const std::filesystem::path& library, std::string_view appId,
                                  std::string_view installDir, std::string_view program) const;
    void ListLibraries(const std::filesystem::path& steam, const std::string& vdf) const;

    std::filesystem::path pluginSource() const { return root_ / "drovana plugins"; }
    // Sets what RunPluginCommand sees: the roots of this HOME, the source folder, version 1.7.0.
    InstallerSetup Setup() const;

    struct Run {
        int exit = -1;
        std::string out;
        std::string err;
    };
    Run Command(const std::string& arguments) const;

private:
    std::filesystem::path root_;
};

void WriteFile(const std::filesystem::path& file, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& file);
// A gtest name for a table row: its index and its name with "_" for every other character.
std::string RowName(std::size_t index, std::string_view name);

// A plugin file as ours look: the version mark somewhere among other bytes.
std::string PluginBytes(std::string_view version, std::string_view filler);

}  // namespace drovana::installer::testing
