#include "PluginFiles.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <random>
#include <system_error>

#include "Paths.h"

namespace drovana::installer {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxPluginBytes = std::size_t{64} << 20;
constexpr std::string_view kVersionMark = "drovana-telemetry-version: ";
constexpr std::size_t kMaxVersionLength = 64;

constexpr std::array<PluginFile, 2> kPluginFiles{{
    {"libdrovana-telemetry.so", "bin/linux_x64/plugins", "the native Linux game", true},
    {"drovana-telemetry.dll", "bin/win_x64/plugins", "the Windows game (also under Proton)", false},
}};

bool IsVersionCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '-' || c == '+' || c == '~' || c == '_';
}

std::string RelativeName(const PluginFile& file) {
    return std::string(file.folder) + "/" + std::string(file.name);
}

// A temporary of ours: ".<name>.<random>.tmp" in the plugin's folder.
std::string TemporaryPrefix(const PluginFile& file) {
    return "." + std::string(file.name) + ".";
}

fs::path NewTemporaryName(const fs::path& folder, const PluginFile& file) {
    std::random_device random;
    std::uniform_int_distribution<unsigned> digits(0, 0xFFFFFF);
    constexpr std::string_view hex = "0123456789abcdef";
    std::string suffix;
    for (unsigned value = digits(random), n = 0; n < 6; ++n, value >>= 4) {
        suffix += hex[value & 0xF];
    }
    return folder / PathFromUtf8(TemporaryPrefix(file) + suffix + ".tmp");
}

// Temporaries left by an install that was killed half way.
void RemoveStaleTemporaries(const fs::path& folder, const PluginFile& file) {
    std::error_code error;
    const std::string prefix = TemporaryPrefix(file);
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = Utf8(it->path().filename());
        if (name.size() > prefix.size() + 4 && name.starts_with(prefix) && name.ends_with(".tmp")) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

bool WriteWholeFile(const fs::path& file, const std::string& bytes, std::string& error) {
    errno = 0;
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    if (!stream) {
        error = "cannot write there";
        if (errno != 0) {
            error += ": " + Describe(std::error_code(errno, std::generic_category()));
        }
        return false;
    }
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    stream.flush();
    if (!stream) {
        error = "writing failed (disk full?)";
        return false;
    }
    stream.close();
    if (!stream) {
        error = "writing failed (disk full?)";
        return false;
    }
    return true;
}

// The folders that creating `folder` would make, the deepest first.
std::vector<fs::path> MissingFolders(const fs::path& folder) {
    std::vector<fs::path> missing;
    std::error_code error;
    for (fs::path p = folder; !p.empty() && !fs::exists(p, error); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) {
            break;
        }
    }
    return missing;
}

struct Staged {
    const PluginSource* source = nullptr;
    fs::path target;
    fs::path temporary;
    std::string oldVersion;
    bool replaces = false;
    bool renamed = false;
};

class Installation {
public:
    Installation(const fs::path& gameFolder, const std::vector<PluginSource>& sources)
        : game_(gameFolder), sources_(sources) {}

    FolderResult Run() {
        for (const PluginSource& source : sources_) {
            if (!Stage(source)) {
                Undo();
                return Failed();
            }
        }
        for (Staged& staged : staged_) {
            std::error_code error;
            fs::rename(staged.temporary, staged.target, error);
            if (error) {
                Fail(RelativeName(*staged.source->file),
                     "could not be put in place: " + Describe(error) + InUseHint(error),
                     staged.target.parent_path());
                Undo();
                return Failed();
            }
            staged.renamed = true;
        }
        FolderResult result;
        for (const Staged& staged : staged_) {
            result.lines.push_back(DoneLine(staged));
        }
        return result;
    }

private:
    bool Fail(const std::string& what, const std::string& why, const fs::path& where) {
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

    // A file the running game holds open cannot be replaced on Windows.
    static std::string InUseHint(const std::error_code& error) {
        return error == std::errc::permission_denied || error == std::errc::device_or_resource_busy
                   ? " (is the game running?)"
                   : "";
    }

    bool Stage(const PluginSource& source) {
        const std::string name = RelativeName(*source.file);
        std::string bytes;
        std::string error;
        if (!ReadWholeFile(source.path, kMaxPluginBytes, bytes, error)) {
            return Fail(Utf8(source.path), error, source.path.parent_path());
        }
        const fs::path folder = game_ / PathFromUtf8(source.file->folder);
        std::vector<fs::path> missing = MissingFolders(folder);
        std::error_code code;
        fs::create_directories(folder, code);
        created_.insert(created_.end(), missing.begin(), missing.end());
        if (code || !fs::is_directory(folder, code)) {
            const fs::path refusing = missing.empty() ? folder : missing.back().parent_path();
            return Fail(std::string(source.file->folder),
                        code ? Describe(code) : std::string("is not a folder"), refusing);
        }
        RemoveStaleTemporaries(folder, *source.file);
        Staged staged;
        staged.source = &source;
        staged.target = folder / PathFromUtf8(source.file->name);
        staged.temporary = NewTemporaryName(folder, *source.file);
        const InstalledPlugin old = InspectPlugin(game_, *source.file);
        staged.replaces = old.present;
        staged.oldVersion = old.version;
        if (fs::is_directory(staged.target, code)) {
            return Fail(name, "is a folder; remove it first", folder);
        }
        if (!WriteWholeFile(staged.temporary, bytes, error)) {
            std::error_code ignored;
            fs::remove(staged.temporary, ignored);
            return Fail(name, error, folder);
        }
        staged_.push_back(staged);
        return true;
    }

    // Back to the state before: temporaries and files that did not exist go; a replaced older
    // copy cannot come back, but what is in its place is a whole copy of ours.
    void Undo() {
        std::error_code ignored;
        for (const Staged& staged : staged_) {
            if (!staged.renamed) {
                fs::remove(staged.temporary, ignored);
            } else if (!staged.replaces) {
                fs::remove(staged.target, ignored);
            }
        }
        for (const fs::path& folder : created_) {
            fs::remove(folder, ignored);  // only when empty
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

    fs::path game_;
    const std::vector<PluginSource>& sources_;
    std::vector<Staged> staged_;
    std::vector<fs::path> created_;
    std::string error_;
    fs::path failedIn_;
};

}  // namespace

const std::array<PluginFile, 2>& OurPluginFiles() {
    return kPluginFiles;
}

fs::path PluginPath(const fs::path& gameFolder, const PluginFile& file) {
    return gameFolder / PathFromUtf8(file.folder) / PathFromUtf8(file.name);
}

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
        if (end > at + kVersionMark.size()) {
            return std::string(
                bytes.substr(at + kVersionMark.size(), end - at - kVersionMark.size()));
        }
    }
    return {};
}

InstalledPlugin InspectPlugin(const fs::path& gameFolder, const PluginFile& file) {
    InstalledPlugin installed;
    installed.file = &file;
    const fs::path path = PluginPath(gameFolder, file);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (!fs::status_known(status)) {
        installed.unknownBecause = Describe(error);
        return installed;
    }
    installed.present = fs::exists(status);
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

FolderResult InstallPlugins(const fs::path& gameFolder, const std::vector<PluginSource>& sources) {
    return Installation(gameFolder, sources).Run();
}

FolderResult RemovePlugins(const fs::path& gameFolder) {
    FolderResult result;
    for (const PluginFile& file : kPluginFiles) {
        const fs::path folder = gameFolder / PathFromUtf8(file.folder);
        RemoveStaleTemporaries(folder, file);
        const fs::path path = folder / PathFromUtf8(file.name);
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        if (!fs::status_known(status)) {
            result.ok = false;
            result.lines.push_back(
                std::string(file.folder) + " is there, but cannot be searched (" + Describe(error) +
                "), so whether " + std::string(file.name) + " is in it cannot be told; left alone");
            result.failedIn = folder;
            continue;
        }
        if (!fs::exists(status)) {
            result.lines.push_back(RelativeName(file) + ": not installed");
            continue;
        }
        if (fs::is_directory(fs::symlink_status(path, error))) {
            result.ok = false;
            result.lines.push_back(RelativeName(file) +
                                   ": is a folder, not our plugin; left alone");
            continue;
        }
        if (!fs::remove(path, error)) {
            result.ok = false;
            result.lines.push_back(RelativeName(file) +
                                   ": could not be removed: " + Describe(error));
            result.failedIn = folder;
            continue;
        }
        result.lines.push_back(RelativeName(file) + ": removed");
    }
    return result;
}

}  // namespace drovana::installer
