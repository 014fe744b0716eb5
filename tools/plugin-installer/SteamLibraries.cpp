/*
 * Finds installed copies of the known games by reading Steam's own files on disk. FindGamesInSteam
 * passes each root to one Search, which takes the root as a library, reads its libraryfolders.vdf
 * for further ones and looks in each new library for the wanted games' manifests. A manifest alone
 * is not enough: IdentifyGameFolder must find that game's program in the folder before
 * DescribeGameFolder reports it. A file that cannot be used becomes a warning in the shared result
 * and the search goes on. Games are told apart by address, as pointers into one constant table.
 */
#include "SteamLibraries.h"

#include <algorithm>
#include <initializer_list>

#include "FileAccess.h"
#include "KeyValues.h"
#include "Paths.h"

namespace drovana::installer {

namespace {

// 16 * 1,048,576 = 16,777,216 bytes, the limit handed to ReadWholeFile for library lists and
// manifests alike.
constexpr std::size_t kMaxSteamFileBytes = std::size_t{16} << 20;

// Callers keep pointers to these entries, so the table has to live as long as the program. Its
// order also counts: IdentifyGameFolder returns the first entry that fits.
constexpr std::array<Game, 2> kGames{{
    {"ets2", "Euro Truck Simulator 2", "227300", "eurotrucks2", "eurotrucks2.exe"},
    {"ats", "American Truck Simulator", "270880", "amtrucks", "amtrucks.exe"},
}};

bool IsFile(const std::string& path) {
    return Status(path).kind == EntryKind::File;
}

bool IsFolder(const std::string& path) {
    return Status(path).kind == EntryKind::Folder;
}

// A path below `folder`, one part after the other ("steamapps", "common").
std::string Below(std::string folder, std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts) {
        folder = JoinPath(folder, part);
    }
    return folder;
}

struct Library {
    std::string path;  // its Identity: the same folder reached twice (~/.steam/steam is usually
                       // a link to ~/.local/share/Steam) is one library
    SteamKind kind;
};

// One Search serves one run. It keeps a reference to the caller's list of wanted games, which must
// therefore outlive it.
class Search {
public:
    explicit Search(const std::vector<const Game*>& wanted) : wanted_(wanted) {}

    void AddRoot(const SteamRoot& root) {
        // AddLibrary returns false for a folder already known, so a root reached again through a
        // link ends here and its library list is not read a second time.
        if (!IsFolder(JoinPath(root.path, "steamapps")) || !AddLibrary(root.path, root.kind)) {
            return;
        }
        // The list may name the root itself; that entry is dropped by AddLibrary, which knows the
        // root by now.
        for (const std::string& path :
             LibrariesListedIn(Below(root.path, {"steamapps", "libraryfolders.vdf"}))) {
            if (IsFolder(JoinPath(path, "steamapps"))) {
                AddLibrary(path, root.kind);
            } else {
                AddMissingLibrary(path);
            }
        }
    }

    // Moves the result out, so it is the last call on a Search.
    SteamSearch Take() { return std::move(result_); }

private:
    // Sameness is judged by Identity, but the result keeps the path as it was given. The first way
    // a library is reached thus decides both the spelling and the SteamKind reported for it and
    // its games.
    bool AddLibrary(const std::string& path, SteamKind kind) {
        const std::string identity = Identity(path);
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

    void AddMissingLibrary(const std::string& path) {
        const std::string identity = Identity(path);
        std::vector<std::string>& missing = result_.missingLibraries;
        // Known libraries are compared by Identity, missing ones by their spelling: an absent disk
        // that two roots list under the same path is reported once.
        const bool seen = std::any_of(libraries_.begin(), libraries_.end(),
                                      [&](const Library& l) { return l.path == identity; }) ||
                          std::find(missing.begin(), missing.end(), path) != missing.end();
        if (!seen) {
            missing.push_back(path);
        }
    }

    // On false a warning has been recorded and `document` must not be used, since it may hold what
    // was parsed before the error.
    bool ReadDocument(const std::string& file, KeyValueDocument& document) {
        std::string text;
        std::string error;
        if (!ReadWholeFile(file, kMaxSteamFileBytes, text, error)) {
            result_.warnings.push_back(file + ": " + error + "; skipped");
            return false;
        }
        document = ParseKeyValues(text);
        if (!document.error.empty()) {
            result_.warnings.push_back(file + ": " + document.error +
                                       "; not a file Steam wrote, skipped");
            return false;
        }
        return true;
    }

    // Both forms Steam has written: "libraryfolders" { "1" { "path" "/x" ... } } and the older
    // "LibraryFolders" { "1" "/x" }.
    std::vector<std::string> LibrariesListedIn(const std::string& file) {
        std::vector<std::string> paths;
        KeyValueDocument document;
        // IsFile comes first so that a root without a list is passed over silently; only a file
        // that is there but unusable earns a warning.
        if (!IsFile(file) || !ReadDocument(file, document)) {
            return paths;
        }
        const KeyValue* top = FindKey(document.entries, "libraryfolders");
        if (top == nullptr || !top->section) {
            result_.warnings.push_back(file + ": no \"libraryfolders\" section; skipped");
            return paths;
        }
        for (const KeyValue& entry : top->children) {
            // Only keys made of digits name libraries. The test for an empty key is needed because
            // all_of is true for an empty range.
            const bool numbered =
                !entry.key.empty() && std::all_of(entry.key.begin(), entry.key.end(),
                                                  [](char c) { return c >= '0' && c <= '9'; });
            if (!numbered) {
                continue;
            }
            // In the newer form the path is a child of the numbered entry, in the older one the
            // entry's own value: "1" { "path" "/mnt/games" } and "1" "/mnt/games" both give
            // /mnt/games.
            const KeyValue* path = entry.section ? FindKey(entry.children, "path") : &entry;
            if (path == nullptr || path->section) {
                continue;
            }
            std::string library = path->value;
            if (!IsAbsolutePath(library)) {
                result_.warnings.push_back(file + ": library \"" + path->value +
                                           "\" is not an absolute path; skipped");
                continue;
            }
            paths.push_back(std::move(library));
        }
        return paths;
    }

    // A folder name only: Steam's files must not lead the install anywhere but into common/.
    static bool IsPlainFolderName(std::string_view name) {
        // "Euro Truck Simulator 2" passes and "../x" fails on its slash. "." and ".." contain no
        // separator, so they need tests of their own.
        return !name.empty() && name != "." && name != ".." &&
               name.find_first_of("/\\:") == std::string_view::npos &&
               name.find('\0') == std::string_view::npos;
    }

    void FindGameIn(const std::string& library, SteamKind kind, const Game& game) {
        const std::string manifest =
            Below(library, {"steamapps", "appmanifest_" + std::string(game.appId) + ".acf"});
        KeyValueDocument document;
        // No manifest means the game is not installed in this library, which is normal and gives
        // no warning.
        if (!IsFile(manifest) || !ReadDocument(manifest, document)) {
            return;
        }
        const KeyValue* state = FindKey(document.entries, "AppState");
        const KeyValue* installDir =
            state != nullptr && state->section ? FindKey(state->children, "installdir") : nullptr;
        if (installDir == nullptr || installDir->section) {
            result_.warnings.push_back(manifest + ": no \"installdir\"; skipped");
            return;
        }
        if (!IsPlainFolderName(installDir->value)) {
            result_.warnings.push_back(manifest + ": \"installdir\" \"" + installDir->value +
                                       "\" is not a folder name; skipped");
            return;
        }
        const std::string folder = Below(library, {"steamapps", "common", installDir->value});
        // Compares addresses, so `wanted` must hold pointers obtained from KnownGames or FindGame;
        // a copy of a Game would never match. This also rejects a folder that holds the other
        // game.
        if (IdentifyGameFolder(folder) != &game) {
            result_.warnings.push_back(std::string(game.name) + ": Steam lists it in " + folder +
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

// Null for an id that is not in the table; the match is exact, including case.
const Game* FindGame(std::string_view id) {
    for (const Game& game : kGames) {
        if (game.id == id) {
            return &game;
        }
    }
    return nullptr;
}

namespace {

bool HasNativeBuild(const std::string& folder, const Game& game) {
    return IsFile(Below(folder, {"bin", "linux_x64", game.linuxExecutable}));
}

bool HasWindowsBuild(const std::string& folder, const Game& game) {
    return IsFile(Below(folder, {"bin", "win_x64", game.windowsExecutable}));
}

}  // namespace

const Game* IdentifyGameFolder(const std::string& folder) {
    for (const Game& game : kGames) {
        if (HasNativeBuild(folder, game) || HasWindowsBuild(folder, game)) {
            return &game;
        }
    }
    return nullptr;
}

FoundGame DescribeGameFolder(const Game& game, const std::string& folder, SteamKind kind) {
    FoundGame found;
    found.game = &game;
    found.folder = folder;
    found.kind = kind;
    found.nativeBuild = HasNativeBuild(folder, game);
    found.windowsBuild = HasWindowsBuild(folder, game);
    // For /g/steamapps/common/Euro Truck Simulator 2, `common` is /g/steamapps/common and
    // `steamapps` is /g/steamapps, so the prefix looked for is /g/steamapps/compatdata/227300/pfx.
    // In a folder outside such a layout protonPrefix stays empty.
    const std::string common = ParentPath(NormalPath(folder));
    const std::string steamapps = ParentPath(common);
    if (FileName(common) == "common" && FileName(steamapps) == "steamapps") {
        const std::string prefix = Below(steamapps, {"compatdata", game.appId, "pfx"});
        if (IsFolder(prefix)) {
            found.protonPrefix = prefix;
        }
    }
    return found;
}

std::vector<SteamRoot> LinuxSteamRoots(const std::string& home, const std::string& xdgDataHome) {
    std::vector<SteamRoot> roots;
    // An unset variable arrives as an empty string, which is not absolute, so it adds no root;
    // neither does a relative path.
    if (IsAbsolutePath(xdgDataHome)) {
        roots.push_back({JoinPath(xdgDataHome, "Steam"), SteamKind::Native});
    }
    if (!IsAbsolutePath(home)) {
        return roots;
    }
    // These are candidates only: several may be missing or lead to the same folder. AddRoot passes
    // over the missing ones and AddLibrary drops the repeats, so a folder keeps the kind of the
    // earliest root that reaches it.
    roots.push_back({Below(home, {".local", "share", "Steam"}), SteamKind::Native});
    roots.push_back({Below(home, {".steam", "steam"}), SteamKind::Native});
    roots.push_back({Below(home, {".steam", "root"}), SteamKind::Native});
    const std::string flatpak = Below(home, {".var", "app", "com.valvesoftware.Steam"});
    roots.push_back({Below(flatpak, {".local", "share", "Steam"}), SteamKind::Flatpak});
    roots.push_back({Below(flatpak, {"data", "Steam"}), SteamKind::Flatpak});
    roots.push_back({Below(flatpak, {".steam", "steam"}), SteamKind::Flatpak});
    const std::string snap = Below(home, {"snap", "steam", "common"});
    roots.push_back({Below(snap, {".local", "share", "Steam"}), SteamKind::Snap});
    roots.push_back({Below(snap, {".steam", "steam"}), SteamKind::Snap});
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
