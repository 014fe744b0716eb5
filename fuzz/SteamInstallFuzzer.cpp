// Steam's files and the state of the game folders are outside input to drovana-plugin: whatever
// libraryfolders.vdf and the two manifests say, and whatever lies where the plugin goes, install
// changes no file but our plugin files in the games' plugins folders (never through a link),
// leaves no temporary behind, and remove takes out what install put in.
//
// Input: three texts (libraryfolders.vdf, appmanifest_227300.acf, appmanifest_270880.acf) split
// by "\n--\n", "@LIB@" in them standing for a second library in the test tree; the first byte
// says what is in the game folders.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "GameFolderAccess.h"
#include "PluginCommand.h"

namespace {

namespace fs = std::filesystem;
using namespace drovana::installer;
using drovana::fuzz::Require;

// The path is built once and carries the process id, so fuzzers running side by side don't delete
// each other's tree, which is removed at the start and end of each non-empty input.
const fs::path& Root() {
    static const fs::path root =
        fs::temp_directory_path() / ("drovana-steam-install-fuzz-" + std::to_string(getpid()));
    return root;
}

// The parents are made first because an output stream creates no folders. The stream is a
// temporary, so the file is closed before the next step reads it. Opening follows a link, so don't
// call this on a path where MakeTree has put one.
void Write(const fs::path& file, std::string_view bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that can't be opened reads as empty, so a deleted "outside/precious" fails its comparison
// just as a changed one does.
std::string Read(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// The literal is split after \x7f because a hex escape takes in every hex digit that follows, and
// the E of ELF is one. The version ends with a NUL.
std::string Mark(std::string_view version) {
    return "\x7f"
           "ELF" +
           std::string(32, '\0') + "drovana-telemetry-version: " + std::string(version) + '\0';
}

// Always gives three texts: "a\n--\nb" yields "a", "b" and an empty one, and whatever follows a
// third separator is dropped.
std::vector<std::string> Texts(std::string_view input) {
    std::vector<std::string> texts;
    const fs::path library = Root() / "lib";
    while (texts.size() < 3) {
        const std::size_t split = input.find("\n--\n");
        std::string text(input.substr(0, split));
        for (std::size_t at = text.find("@LIB@"); at != std::string::npos;
             at = text.find("@LIB@", at + 1)) {
            // The library's path holds the process id, which no stored input could name, so the
            // marker stands in for it. 5 is the marker's length.
            text.replace(at, 5, library.string());
        }
        texts.push_back(text);
        input = split == std::string_view::npos ? std::string_view{} : input.substr(split + 4);
    }
    return texts;
}

// The game folders Steam may point at, in both libraries, in the states the flags choose.
void MakeTree(std::uint8_t flags, const std::vector<std::string>& texts) {
    const fs::path steam = Root() / "home/.local/share/Steam";
    Write(steam / "steamapps/libraryfolders.vdf", texts[0]);
    Write(steam / "steamapps/appmanifest_227300.acf", texts[1]);
    Write(Root() / "lib/steamapps/appmanifest_270880.acf", texts[2]);
    // Lies outside both libraries and is the target of the links made below, so a write that
    // follows one shows up here.
    Write(Root() / "outside/precious", "precious");
    for (const fs::path& library : {steam, Root() / "lib"}) {
        for (const auto& [dir, native, windows] :
             {std::tuple{"ETS2", "eurotrucks2", "eurotrucks2.exe"},
              std::tuple{"ATS", "amtrucks", "amtrucks.exe"}}) {
            const fs::path game = library / "steamapps/common" / dir;
            if ((flags & 1U) != 0) {
                Write(game / "bin/linux_x64" / native, "game");
            }
            // Each game folder gets at least one executable: flags 0 gives the Windows one alone,
            // 1 the native one alone and 3 both.
            if ((flags & 2U) != 0 || (flags & 1U) == 0) {
                Write(game / "bin/win_x64" / windows, "game");
            }
            const fs::path so = game / "bin/linux_x64/plugins/libdrovana-telemetry.so";
            // Only one thing can stand at the plugin's path, so the lowest of the bits 4, 8 and 16
            // wins: flags 12 gives the old plugin and no link. The old version differs from 1.7.0,
            // which lets the later checks tell a leftover from a fresh copy.
            if ((flags & 4U) != 0) {
                Write(so, Mark("1.0.0"));
            } else if ((flags & 8U) != 0) {
                fs::create_directories(so.parent_path());
                fs::create_symlink(Root() / "outside/precious", so);
            } else if ((flags & 16U) != 0) {
                fs::create_directories(so);
            }
            if ((flags & 32U) != 0) {
                Write(game / "bin/win_x64/plugins/drovana-telemetry.dll", "another plugin");
            }
            if ((flags & 64U) != 0) {
                fs::create_directories(library / "steamapps/compatdata/227300/pfx");
            }
        }
    }
    // These are the sources install copies from. Both carry the same bytes, so one comparison with
    // the 1.7.0 mark serves for either file.
    Write(Root() / "plugins/libdrovana-telemetry.so", Mark("1.7.0"));
    Write(Root() / "plugins/drovana-telemetry.dll", Mark("1.7.0"));
}

// Every file below the root, links as links, with its bytes.
std::map<fs::path, std::string> Snapshot() {
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(Root())) {
        // Links are tested first because is_regular_file follows them: a link to a file would
        // otherwise be recorded with its target's bytes and look like a plain copy.
        if (entry.is_symlink()) {
            files[entry.path()] = "link to " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            files[entry.path()] = Read(entry.path());
        }
    }
    return files;
}

InstallerSetup Setup() {
    InstallerSetup setup;
    setup.steamRoots = LinuxSteamRoots((Root() / "home").string(), {});
    setup.pluginFolders = {(Root() / "plugins").string()};
    for (const PluginFile& file : OurPluginFiles()) {
        // The setup keeps pointers into the list OurPluginFiles gives, so that list has to outlive
        // the setup.
        setup.neededFiles.push_back(&file);
    }
    // Must match the version MakeTree marks the source files with.
    setup.version = "1.7.0";
    setup.lockGameFolder = LockGameFolder;
    setup.ownerOf = OwnerOf;
    setup.linuxHost = true;
    return setup;
}

// Each command gets a setup of its own, so install, status and remove are linked through the tree
// on disk. The printed text is dropped; only the exit code is judged.
int Run(const std::string& command) {
    TextBuffer out;
    TextBuffer err;
    return RunPluginCommand({command}, Setup(), out, err);
}

bool IsOurPluginPath(const fs::path& path) {
    for (const PluginFile& file : OurPluginFiles()) {
        const fs::path folder = path.parent_path();
        // The slash in front makes the folder match whole names: "plugins" would fit
        // "/game/plugins" but not "/game/oldplugins".
        if (path.filename() == file.name &&
            folder.string().ends_with("/" + std::string(file.folder))) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::error_code ignored;
    fs::remove_all(Root(), ignored);
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    MakeTree(data[0], Texts(input));
    const std::map<fs::path, std::string> before = Snapshot();

    const int installed = Run("install");
    Require(installed == kExitOk || installed == kExitFailed, "install exits 0 or 1");
    const std::map<fs::path, std::string> after = Snapshot();
    for (const auto& [path, bytes] : after) {
        Require(path.extension() != ".tmp", "no temporary is left");
        const auto old = before.find(path);
        // A path counts as changed when it is new or its bytes differ. These checks also run after
        // a failed install, which has to keep the same rules.
        if (old == before.end() || old->second != bytes) {
            Require(path.string().starts_with((Root() / "home").string()) ||
                        path.string().starts_with((Root() / "lib").string()),
                    "changes only inside the Steam libraries");
            Require(IsOurPluginPath(path), "changes only our plugin files");
            // Snapshot records a link as "link to ...", so a link that was replaced must now be a
            // regular file with the plugin's bytes.
            Require(bytes == Mark("1.7.0"), "what is written is this Drovana's plugin");
        }
    }
    Require(Read(Root() / "outside/precious") == "precious", "a link is never written through");

    const int status = Run("status");
    Require(status == kExitOk || status == kExitNotInstalled || status == kExitFailed,
            "status exits 0, 1 or 3");
    const int removed = Run("remove");
    Require(removed == kExitOk || removed == kExitFailed, "remove exits 0 or 1");
    for (const auto& [path, bytes] : Snapshot()) {
        // The source folder keeps its 1.7.0 files; anywhere else those bytes can only have come
        // from install. An old 1.0.0 file that install left alone may stay.
        Require(bytes != Mark("1.7.0") || path.parent_path() == Root() / "plugins",
                "remove takes out what install put in");
    }
    fs::remove_all(Root(), ignored);
    return 0;
}
