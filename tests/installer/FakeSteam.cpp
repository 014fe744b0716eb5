/*
 * Builds a throwaway Steam home on disk and runs the installer's command against it. The
 * constructor makes the home and a folder of fake plugin files; tests then add libraries and
 * games, and Command splits an argument line, takes a fresh InstallerSetup from Setup and returns
 * the exit code with both outputs. Because the setup is made anew for each command, changes a test
 * makes to the tree beforehand are what the command finds. The destructor deletes the whole tree.
 */
#include "FakeSteam.h"

#include <cctype>
#include <fstream>
#include <iomanip>
#include <random>
#include <sstream>
#include <stdexcept>

#include "GameFolderAccess.h"

namespace drovana::installer::testing {

namespace fs = std::filesystem;

FakeSteam::FakeSteam() {
    std::random_device random;
    // The random number keeps test processes that run at the same time out of each other's trees.
    root_ = fs::temp_directory_path() /
            ("drovana plugin test \xC3\xA4\xC3\xB6 " + std::to_string(random()));
    fs::create_directories(home());
    fs::create_directories(pluginSource());
    WriteFile(pluginSource() / "libdrovana-telemetry.so", PluginBytes("1.7.0", "ELF"));
    WriteFile(pluginSource() / "drovana-telemetry.dll", PluginBytes("1.7.0", "MZ"));
}

FakeSteam::~FakeSteam() {
    // The error_code overloads keep file system errors from throwing out of the destructor.
    std::error_code error;
    // Read-only folders of a test must not keep the tree.
    for (auto it = fs::recursive_directory_iterator(root_, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(root_, error);
}

fs::path FakeSteam::AddLibrary(const fs::path& library) const {
    fs::create_directories(library / "steamapps" / "common");
    return library;
}

fs::path FakeSteam::AddGame(const fs::path& library, std::string_view appId,
                            std::string_view installDir, std::string_view program) const {
    AddLibrary(library);
    WriteFile(library / "steamapps" / ("appmanifest_" + std::string(appId) + ".acf"),
              "\"AppState\"\n{\n\t\"appid\"\t\t\"" + std::string(appId) +
                  "\"\n\t\"name\"\t\t\"Game\"\n\t\"installdir\"\t\t\"" + std::string(installDir) +
                  "\"\n}\n");
    const fs::path folder = library / "steamapps" / "common" / installDir;
    // WriteFile also creates bin/linux_x64, so the program's presence and its folder come
    // together.
    WriteFile(folder / "bin" / "linux_x64" / program, "game");
    return folder;
}

void FakeSteam::ListLibraries(const fs::path& steam, const std::string& vdf) const {
    WriteFile(steam / "steamapps" / "libraryfolders.vdf", vdf);
}

InstallerSetup FakeSteam::Setup() const {
    InstallerSetup setup;
    setup.steamRoots = LinuxSteamRoots(home().string(), {});
    // The first folder does not exist, so the plugin files can only come from the second.
    setup.pluginFolders = {(root_ / "no such folder").string(), pluginSource().string()};
    for (const PluginFile& file : OurPluginFiles()) {
        // Stores addresses, so the elements OurPluginFiles gives out must outlive the setup.
        setup.neededFiles.push_back(&file);
    }
    setup.version = "1.7.0";
    setup.lockGameFolder = LockGameFolder;
    setup.ownerOf = OwnerOf;
    setup.user = CurrentUser();
    setup.linuxHost = true;
    return setup;
}

FakeSteam::Run FakeSteam::Command(const std::string& arguments) const {
    std::vector<std::string> args;
    std::istringstream words(arguments);
    // std::quoted keeps a quoted argument with spaces as one word: --path "a b" gives two
    // arguments, --path and a b.
    for (std::string word; words >> std::quoted(word);) {
        args.push_back(word);
    }
    TextBuffer out;
    TextBuffer err;
    Run run;
    run.exit = RunPluginCommand(args, Setup(), out, err);
    run.out = out.text();
    run.err = err.text();
    return run;
}

void WriteFile(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!stream) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

std::string ReadFile(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    // A file that cannot be opened reads as an empty string, so a comparison with non-empty
    // expected bytes fails rather than throws.
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

std::string RowName(std::size_t index, std::string_view name) {
    std::string text = std::to_string(index) + "_";
    for (const char c : name) {
        // The cast matters for bytes above 127: a negative char passed to isalnum is undefined
        // behaviour. RowName(2, "no mark") gives "2_no_mark", and the index keeps rows apart whose
        // names become equal.
        text += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return text;
}

std::string PluginBytes(std::string_view version, std::string_view filler) {
    std::string bytes(filler);
    // Zero bytes before the mark and one after the version make the text stand among binary data,
    // so a reader has to search past zeros and find where the version ends.
    bytes += std::string(100, '\0');
    bytes += "drovana-telemetry-version: ";
    bytes += version;
    bytes += '\0';
    bytes += filler;
    return bytes;
}

}  // namespace drovana::installer::testing
