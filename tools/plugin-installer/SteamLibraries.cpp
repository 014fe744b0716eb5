#include "SteamLibraries.h"

#include <algorithm>
#include <system_error>

#include "KeyValues.h"
#include "Paths.h"

namespace drovana::installer {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxSteamFileBytes = std::size_t{16} << 20;

constexpr std::array<Game, 2> kGames{{
    {"ets2", "Euro Truck Simulator 2", "227300", "eurotrucks2", "eurotrucks2.exe"},
    {"ats", "American Truck Simulator", "270880", "amtrucks", "amtrucks.exe"},
}};

bool IsFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// The same folder reached twice (~/.steam/steam is usually a link to ~/.local/share/Steam).
fs::path Identity(const fs::path& path) {
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal() : canonical;
}

struct Library {
    fs::path path;
    SteamKind kind;
};

class Search {
public:
    explicit Search(const std::vector<const Game*>& wanted) : wanted_(wanted) {}

    void AddRoot(const SteamRoot& root) {
        if (!IsFolder(root.path / "steamapps") || !AddLibrary(root.path, root.kind)) {
            return;
        }
        for (const fs::path& path :
             LibrariesListedIn(root.path / "steamapps" / "libraryfolders.vdf")) {
            if (IsFolder(path / "steamapps")) {
                AddLibrary(path, root.kind);
            } else {
                AddMissingLibrary(path);
            }
        }
    }

    SteamSearch Take() { return std::move(result_); }

private:
    bool AddLibrary(const fs::path& path, SteamKind kind) {
        const fs::path identity = Identity(path);
        const auto seen = std::find_if(libraries_.begin(), libraries_.end(),
                                       [&](const Library& l) { return l.path == identity; });
        if (seen != libraries_.end()) {
            return false;
        }
        libraries_.push_back({identity, kind});
        result_.libraries.push_back(path);
        for (const Game* game : wanted_) {
            FindGameIn(path, kind, *game);
        }
        return true;
    }

    void AddMissingLibrary(const fs::path& path) {
        const fs::path identity = Identity(path);
        std::vector<fs::path>& missing = result_.missingLibraries;
        const bool seen = std::any_of(libraries_.begin(), libraries_.end(),
                                      [&](const Library& l) { return l.path == identity; }) ||
                          std::find(missing.begin(), missing.end(), path) != missing.end();
        if (!seen) {
            missing.push_back(path);
        }
    }

    bool ReadDocument(const fs::path& file, KeyValueDocument& document) {
        std::string text;
        std::string error;
        if (!ReadWholeFile(file, kMaxSteamFileBytes, text, error)) {
            result_.warnings.push_back(Utf8(file) + ": " + error + "; skipped");
            return false;
        }
        document = ParseKeyValues(text);
        if (!document.error.empty()) {
            result_.warnings.push_back(Utf8(file) + ": " + document.error +
                                       "; not a file Steam wrote, skipped");
            return false;
        }
        return true;
    }

    // Both forms Steam has written: "libraryfolders" { "1" { "path" "/x" ... } } and the older
    // "LibraryFolders" { "1" "/x" }.
    std::vector<fs::path> LibrariesListedIn(const fs::path& file) {
        std::vector<fs::path> paths;
        KeyValueDocument document;
        if (!IsFile(file) || !ReadDocument(file, document)) {
            return paths;
        }
        const KeyValue* top = FindKey(document.entries, "libraryfolders");
        if (top == nullptr || !top->section) {
            result_.warnings.push_back(Utf8(file) + ": no \"libraryfolders\" section; skipped");
            return paths;
        }
        for (const KeyValue& entry : top->children) {
            const bool numbered =
                !entry.key.empty() && std::all_of(entry.key.begin(), entry.key.end(),
                                                  [](char c) { return c >= '0' && c <= '9'; });
            if (!numbered) {
                continue;
            }
            const KeyValue* path = entry.section ? FindKey(entry.children, "path") : &entry;
            if (path == nullptr || path->section) {
                continue;
            }
            fs::path library = PathFromUtf8(path->value);
            if (!library.is_absolute()) {
                result_.warnings.push_back(Utf8(file) + ": library \"" + path->value +
                                           "\" is not an absolute path; skipped");
                continue;
            }
            paths.push_back(std::move(library));
        }
        return paths;
    }

    // A folder name only: Steam's files must not lead the install anywhere but into common/.
    static bool IsPlainFolderName(std::string_view name) {
        return !name.empty() && name != "." && name != ".." &&
               name.find_first_of("/\\:") == std::string_view::npos &&
               name.find('\0') == std::string_view::npos;
    }

    void FindGameIn(const fs::path& library, SteamKind kind, const Game& game) {
        const fs::path manifest =
            library / "steamapps" / PathFromUtf8("appmanifest_" + std::string(game.appId) + ".acf");
        KeyValueDocument document;
        if (!IsFile(manifest) || !ReadDocument(manifest, document)) {
            return;
        }
        const KeyValue* state = FindKey(document.entries, "AppState");
        const KeyValue* installDir =
            state != nullptr && state->section ? FindKey(state->children, "installdir") : nullptr;
        if (installDir == nullptr || installDir->section) {
            result_.warnings.push_back(Utf8(manifest) + ": no \"installdir\"; skipped");
            return;
        }
        if (!IsPlainFolderName(installDir->value)) {
            result_.warnings.push_back(Utf8(manifest) + ": \"installdir\" \"" + installDir->value +
                                       "\" is not a folder name; skipped");
            return;
        }
        const fs::path folder = library / "steamapps" / "common" / PathFromUtf8(installDir->value);
        if (IdentifyGameFolder(folder) != &game) {
            result_.warnings.push_back(std::string(game.name) + ": Steam lists it in " +
                                       Utf8(folder) +
                                       ", but the game is not there (not downloaded yet?)");
            return;
        }
        result_.games.push_back(DescribeGameFolder(game, folder, kind));
    }

    const std::vector<const Game*>& wanted_;
    std::vector<Library> libraries_;
    SteamSearch result_;
};

}  // namespace

const std::array<Game, 2>& KnownGames() {
    return kGames;
}

const Game* FindGame(std::string_view id) {
    for (const Game& game : kGames) {
        if (game.id == id) {
            return &game;
        }
    }
    return nullptr;
}

namespace {

bool HasNativeBuild(const fs::path& folder, const Game& game) {
    return IsFile(folder / "bin" / "linux_x64" / PathFromUtf8(game.linuxExecutable));
}

bool HasWindowsBuild(const fs::path& folder, const Game& game) {
    return IsFile(folder / "bin" / "win_x64" / PathFromUtf8(game.windowsExecutable));
}

}  // namespace

const Game* IdentifyGameFolder(const fs::path& folder) {
    for (const Game& game : kGames) {
        if (HasNativeBuild(folder, game) || HasWindowsBuild(folder, game)) {
            return &game;
        }
    }
    return nullptr;
}

FoundGame DescribeGameFolder(const Game& game, const fs::path& folder, SteamKind kind) {
    FoundGame found;
    found.game = &game;
    found.folder = folder;
    found.kind = kind;
    found.nativeBuild = HasNativeBuild(folder, game);
    found.windowsBuild = HasWindowsBuild(folder, game);
    fs::path normal = folder.lexically_normal();
    if (!normal.has_filename()) {
        normal = normal.parent_path();
    }
    const fs::path common = normal.parent_path();
    const fs::path steamapps = common.parent_path();
    if (common.filename() == "common" && steamapps.filename() == "steamapps") {
        const fs::path prefix = steamapps / "compatdata" / PathFromUtf8(game.appId) / "pfx";
        if (IsFolder(prefix)) {
            found.protonPrefix = prefix;
        }
    }
    return found;
}

std::vector<SteamRoot> LinuxSteamRoots(const fs::path& home, const fs::path& xdgDataHome) {
    std::vector<SteamRoot> roots;
    if (xdgDataHome.is_absolute()) {
        roots.push_back({xdgDataHome / "Steam", SteamKind::Native});
    }
    if (!home.is_absolute()) {
        return roots;
    }
    roots.push_back({home / ".local" / "share" / "Steam", SteamKind::Native});
    roots.push_back({home / ".steam" / "steam", SteamKind::Native});
    roots.push_back({home / ".steam" / "root", SteamKind::Native});
    const fs::path flatpak = home / ".var" / "app" / "com.valvesoftware.Steam";
    roots.push_back({flatpak / ".local" / "share" / "Steam", SteamKind::Flatpak});
    roots.push_back({flatpak / "data" / "Steam", SteamKind::Flatpak});
    roots.push_back({flatpak / ".steam" / "steam", SteamKind::Flatpak});
    const fs::path snap = home / "snap" / "steam" / "common";
    roots.push_back({snap / ".local" / "share" / "Steam", SteamKind::Snap});
    roots.push_back({snap / ".steam" / "steam", SteamKind::Snap});
    return roots;
}

SteamSearch FindGamesInSteam(const std::vector<SteamRoot>& roots,
                             const std::vector<const Game*>& wanted) {
    Search search(wanted);
    for (const SteamRoot& root : roots) {
        search.AddRoot(root);
    }
    return search.Take();
}

}  // namespace drovana::installer
