/*
 * Inspects, installs and removes Drovana's plugin files in one game folder. An install has two
 * passes: Stage writes each new file under a temporary name beside its target, and once all are
 * written, Run renames them into place, so a failed write leaves the older copies as they were.
 * After a failure Undo takes back what it can and Failed words what is left. Versions come from a
 * text mark inside the files. No lock is taken here: callers hold the game's lock around a change.
 */
#include "PluginFiles.h"

#include <algorithm>
#include <random>
#include <utility>

#include "FileAccess.h"
#include "Paths.h"

namespace drovana::installer {

namespace {

// The most that is read into memory, 64 MiB. A larger installed file counts as present but not
// readable; a larger source fails the install.
constexpr std::size_t kMaxPluginBytes = std::size_t{64} << 20;
// Searched for in the raw bytes, so a plugin has to contain this text exactly, with the space at
// its end and the version right behind it.
constexpr std::string_view kVersionMark = "drovana-telemetry-version: ";
// A longer version is cut here, not refused.
constexpr std::size_t kMaxVersionLength = 64;

// Pointers to these entries are handed out and compared by address, so entries must not be copied
// where identity counts. The last value marks the file for the native game.
constexpr std::array<PluginFile, 2> kPluginFiles{{
    {"libdrovana-telemetry.so", "bin/linux_x64/plugins", "the native Linux game", true},
    {"drovana-telemetry.dll", "bin/win_x64/plugins", "the Windows game (also under Proton)", false},
}};

// Any other byte ends the version, such as a space or the zero byte that closes a C string.
bool IsVersionCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '-' || c == '+' || c == '~' || c == '_';
}

// For messages, hence "/" on every system; PluginPath makes the path to open.
std::string RelativeName(const PluginFile& file) {
    return std::string(file.folder) + "/" + std::string(file.name);
}

// A temporary of ours: ".<name>.<random>.tmp" in the plugin's folder.
std::string TemporaryPrefix(const PluginFile& file) {
    return "." + std::string(file.name) + ".";
}

// Six hex digits, the lowest first: 0xABC123 gives "321cba". The file lies in the target's own
// folder, so the rename that follows does not have to cross file systems.
std::string NewTemporaryName(const std::string& folder, const PluginFile& file) {
    std::random_device random;
    std::uniform_int_distribution<unsigned> digits(0, 0xFFFFFF);
    constexpr std::string_view hex = "0123456789abcdef";
    std::string suffix;
    for (unsigned value = digits(random), n = 0; n < 6; ++n, value >>= 4) {
        suffix += hex[value & 0xF];
    }
    return JoinPath(folder, TemporaryPrefix(file) + suffix + ".tmp");
}

// Temporaries left by an install that was killed half way.
void RemoveStaleTemporaries(const std::string& folder, const PluginFile& file) {
    std::vector<std::string> names;
    std::string ignored;
    // Failures are ignored, as a leftover must not stop an install. A name does not tell its age,
    // so the temporaries of a run still at work would go as well; the game's lock keeps runs
    // apart.
    ListFolder(folder, names, ignored);
    const std::string prefix = TemporaryPrefix(file);
    for (const std::string& name : names) {
        // The 4 is the length of ".tmp". Without the size test ".drovana-telemetry.dll.tmp" would
        // match too, its last dot serving both the prefix and the ending.
        if (name.size() > prefix.size() + 4 && name.starts_with(prefix) && name.ends_with(".tmp")) {
            RemovePath(JoinPath(folder, name), ignored);
        }
    }
}

// May leave a partly written file behind; Stage removes it.
bool WriteWholeFile(const std::string& file, const std::string& bytes, std::string& error) {
    WriteFailure failure;
    if (WriteNewFile(file, bytes, failure)) {
        return true;
    }
    if (!failure.opening) {
        error = "writing failed (disk full?)";
    } else {
        error = "cannot write there";
        if (!failure.reason.empty()) {
            error += ": " + failure.reason;
        }
    }
    return false;
}

bool Exists(const std::string& path) {
    const EntryKind kind = Status(path).kind;
    return kind != EntryKind::Missing && kind != EntryKind::Unknown;
}

// The folders that creating `folder` would make, the deepest first.
std::vector<std::string> MissingFolders(const std::string& folder) {
    std::vector<std::string> missing;
    // With "/g/bin" there, "/g/bin/win_x64/plugins" gives that path and then "/g/bin/win_x64". A
    // relative path ends at "", but a root is its own parent, so the test inside is what ends the
    // loop there.
    for (std::string p = folder; !p.empty() && !Exists(p); p = ParentPath(p)) {
        missing.push_back(p);
        if (p == ParentPath(p)) {
            break;
        }
    }
    return missing;
}

// One file on its way into the game. source points into the caller's list, which has to outlive
// this. Undo goes by the two flags: not renamed, the temporary goes; renamed without replacing,
// the new file goes; renamed over an older copy, it stays.
struct Staged {
    const PluginSource* source = nullptr;
    std::string target;
    std::string temporary;
    std::string oldVersion;
    bool replaces = false;
    bool renamed = false;
};

class Installation {
public:
    Installation(std::string gameFolder, const std::vector<PluginSource>& sources)
        : game_(std::move(gameFolder)), sources_(sources) {}

    FolderResult Run() {
        for (const PluginSource& source : sources_) {
            if (!Stage(source)) {
                Undo();
                return Failed();
            }
        }
        for (Staged& staged : staged_) {
            MoveFailure failure;
            if (!RenamePath(staged.temporary, staged.target, failure)) {
                Fail(RelativeName(*staged.source->file),
                     "could not be put in place: " + failure.reason +
                         (failure.refusedOrBusy ? " (is the game running?)" : ""),
                     ParentPath(staged.target));
                Undo();
                return Failed();
            }
            // Set only after the rename worked, so for a file that failed Undo still removes the
            // temporary and not the target.
            staged.renamed = true;
        }
        FolderResult result;
        for (const Staged& staged : staged_) {
            result.lines.push_back(DoneLine(staged));
        }
        return result;
    }

private:
    // Returns false so that Stage can end with it. `where` should be the folder that refused,
    // since the advice to the user is built from that folder's owner.
    bool Fail(const std::string& what, const std::string& why, const std::string& where) {
        error_ = what + ": " + why;
        failedIn_ = where;
        return false;
    }

    // Says what the failed install leaves: a copy renamed into place before the failure stays
    // (the older copy it replaced is gone), anything else is as before.
    FolderResult Failed() const {
        std::string changed;
        for (const Staged& staged : staged_) {
            if (staged.renamed && staged.replaces) {
                changed += (changed.empty() ? "" : ", ") + RelativeName(*staged.source->file);
            }
        }
        if (changed.empty()) {
            return FolderResult{false, {error_ + "; nothing changed"}, failedIn_};
        }
        return FolderResult{false,
                            {error_ + "; " + changed + " already has version " +
                             staged_.front().source->version + ", the rest is unchanged"},
                            failedIn_};
    }

    bool Stage(const PluginSource& source) {
        const std::string name = RelativeName(*source.file);
        std::string bytes;
        std::string error;
        if (!ReadWholeFile(source.path, kMaxPluginBytes, bytes, error)) {
            return Fail(source.path, error, ParentPath(source.path));
        }
        const std::string folder = JoinPath(game_, source.file->folder);
        // Has to be asked before CreateFolders, after which nothing would be missing. The list is
        // recorded even when creating fails, because some of the folders may exist by then.
        std::vector<std::string> missing = MissingFolders(folder);
        std::string reason;
        const bool created = CreateFolders(folder, reason);
        created_.insert(created_.end(), missing.begin(), missing.end());
        if (!created || Status(folder).kind != EntryKind::Folder) {
            // The last missing folder is the outermost, so its parent is the one that refused:
            // with "/g/bin/win_x64" missing that is "/g/bin".
            const std::string refusing = missing.empty() ? folder : ParentPath(missing.back());
            return Fail(std::string(source.file->folder),
                        created ? std::string("is not a folder") : reason, refusing);
        }
        RemoveStaleTemporaries(folder, *source.file);
        Staged staged;
        staged.source = &source;
        staged.target = JoinPath(folder, source.file->name);
        staged.temporary = NewTemporaryName(folder, *source.file);
        // Looked at before the rename, which would put the new version in its place; DoneLine and
        // Undo need to know what was there.
        const InstalledPlugin old = InspectPlugin(game_, *source.file);
        staged.replaces = old.present;
        staged.oldVersion = old.version;
        if (Status(staged.target).kind == EntryKind::Folder) {
            return Fail(name, "is a folder; remove it first", folder);
        }
        if (!WriteWholeFile(staged.temporary, bytes, error)) {
            // Not in staged_ yet, so Undo would not find this temporary.
            RemovePath(staged.temporary, reason);
            return Fail(name, error, folder);
        }
        staged_.push_back(staged);
        return true;
    }

    // Back to the state before: temporaries and files that did not exist go; a replaced older
    // copy cannot come back, but what is in its place is a whole copy of ours.
    void Undo() {
        std::string ignored;
        for (const Staged& staged : staged_) {
            if (!staged.renamed) {
                RemovePath(staged.temporary, ignored);
            } else if (!staged.replaces) {
                RemovePath(staged.target, ignored);
            }
        }
        // After the files, as a folder that still holds one would stay. MissingFolders lists inner
        // folders before outer ones, which suits this order.
        for (const std::string& folder : created_) {
            RemovePath(folder, ignored);  // only when empty
        }
    }

    static std::string DoneLine(const Staged& staged) {
        const std::string name = RelativeName(*staged.source->file);
        const std::string& version = staged.source->version;
        if (!staged.replaces) {
            return name + ": installed version " + version;
        }
        if (staged.oldVersion == version) {
            return name + ": version " + version + " installed again";
        }
        const std::string old = staged.oldVersion.empty() ? "a copy without version mark"
                                                          : "version " + staged.oldVersion;
        return name + ": replaced " + old + " with version " + version;
    }

    std::string game_;
    const std::vector<PluginSource>& sources_;
    std::vector<Staged> staged_;
    std::vector<std::string> created_;
    std::string error_;
    std::string failedIn_;
};

}  // namespace

const std::array<PluginFile, 2>& OurPluginFiles() {
    return kPluginFiles;
}

std::string PluginPath(const std::string& gameFolder, const PluginFile& file) {
    return JoinPath(JoinPath(gameFolder, file.folder), file.name);
}

// Compares runs of digits as numbers and the rest character by character, so "1.9" is older than
// "1.10": one digit against two. Equal versions give false.
bool IsOlderVersion(std::string_view a, std::string_view b) {
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < a.size() && isDigit(a[endA])) {
                ++endA;
            }
            while (endB < b.size() && isDigit(b[endB])) {
                ++endB;
            }
            std::string_view numberA = a.substr(i, endA - i);
            std::string_view numberB = b.substr(j, endB - j);
            // With leading zeros gone, the longer number is the larger, and equal lengths compare
            // as text, so no number can overflow. For a run of zeros the search gives npos and min
            // turns that into the length: "0" and "00" both become empty and count as equal.
            numberA.remove_prefix(std::min(numberA.find_first_not_of('0'), numberA.size()));
            numberB.remove_prefix(std::min(numberB.find_first_not_of('0'), numberB.size()));
            if (numberA.size() != numberB.size()) {
                return numberA.size() < numberB.size();
            }
            if (numberA != numberB) {
                return numberA < numberB;
            }
            i = endA;
            j = endB;
        } else {
            if (a[i] != b[j]) {
                return a[i] < b[j];
            }
            ++i;
            ++j;
        }
    }
    // One text has run out and all before was equal, so the one with something left is newer:
    // "1.2" against "1.2.1" compares 0 with 2 and gives true.
    return a.size() - i < b.size() - j;
}

std::string FindVersionMark(std::string_view bytes) {
    for (std::size_t at = bytes.find(kVersionMark); at != std::string_view::npos;
         at = bytes.find(kVersionMark, at + 1)) {
        std::size_t end = at + kVersionMark.size();
        while (end < bytes.size() && IsVersionCharacter(bytes[end]) &&
               end - at - kVersionMark.size() < kMaxVersionLength) {
            ++end;
        }
        // A mark with no version behind it is passed over, and the search goes on one byte later.
        if (end > at + kVersionMark.size()) {
            return std::string(
                bytes.substr(at + kVersionMark.size(), end - at - kVersionMark.size()));
        }
    }
    return {};
}

// The fields are filled step by step and stop at the first obstacle, so read them in this order:
// unknownBecause, present, readable, version.
InstalledPlugin InspectPlugin(const std::string& gameFolder, const PluginFile& file) {
    InstalledPlugin installed;
    installed.file = &file;
    const std::string path = PluginPath(gameFolder, file);
    const EntryStatus status = LinkStatus(path);
    if (status.kind == EntryKind::Unknown) {
        installed.unknownBecause = status.reason;
        return installed;
    }
    installed.present = status.kind != EntryKind::Missing;
    if (!installed.present) {
        return installed;
    }
    std::string bytes;
    std::string message;
    installed.readable = ReadWholeFile(path, kMaxPluginBytes, bytes, message);
    if (installed.readable) {
        installed.version = FindVersionMark(bytes);
    }
    return installed;
}

FolderResult InstallPlugins(const std::string& gameFolder,
                            const std::vector<PluginSource>& sources) {
    return Installation(gameFolder, sources).Run();
}

// Tries both files whatever happens to the first. A missing file is no failure, so a second run
// succeeds too; the plugin folders themselves stay.
FolderResult RemovePlugins(const std::string& gameFolder) {
    FolderResult result;
    for (const PluginFile& file : kPluginFiles) {
        const std::string folder = JoinPath(gameFolder, file.folder);
        RemoveStaleTemporaries(folder, file);
        const std::string path = JoinPath(folder, file.name);
        const EntryStatus status = LinkStatus(path);
        if (status.kind == EntryKind::Unknown) {
            result.ok = false;
            result.lines.push_back(
                std::string(file.folder) + " is there, but cannot be searched (" + status.reason +
                "), so whether " + std::string(file.name) + " is in it cannot be told; left alone");
            result.failedIn = folder;
            continue;
        }
        if (status.kind == EntryKind::Missing) {
            result.lines.push_back(RelativeName(file) + ": not installed");
            continue;
        }
        if (LinkStatus(path).kind == EntryKind::Folder) {
            // failedIn is not set here: no folder refused anything, so its owner would be the
            // wrong advice.
            result.ok = false;
            result.lines.push_back(RelativeName(file) +
                                   ": is a folder, not our plugin; left alone");
            continue;
        }
        std::string reason;
        if (!RemovePath(path, reason)) {
            result.ok = false;
            result.lines.push_back(RelativeName(file) + ": could not be removed: " + reason);
            result.failedIn = folder;
            continue;
        }
        result.lines.push_back(RelativeName(file) + ": removed");
    }
    return result;
}

}  // namespace drovana::installer
