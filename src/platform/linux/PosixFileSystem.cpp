#include "platform/linux/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/Wildcard.h"
#include "platform/linux/UniqueFd.h"

namespace drovana {
namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

bool IsRegularFile(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// The entry's type where the directory tells it (most file systems do), so that a folder of
// thousands of sound files costs no stat per file; a link is followed to what it names.
bool IsRegularEntry(int dir, const dirent& entry) {
    if (entry.d_type == DT_REG) {
        return true;
    }
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) {
        return false;
    }
    struct stat info {};
    return ::fstatat(dir, entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

// Regular files of the current directory (links followed, so a link to a file counts), in the
// order the file system lists them.
std::vector<std::string> RegularFilesHere() {
    std::vector<std::string> names;
    std::unique_ptr<DIR, DirCloser> dir(::opendir("."));
    if (!dir) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        if (IsRegularEntry(::dirfd(dir.get()), *entry)) {
            names.emplace_back(name);
        }
    }
    return names;
}

// The name of the regular file that `name` stands for, matched without regard to case.
std::optional<std::string> ResolveRegularFile(std::string_view name) {
    const std::string exact(name);
    if (exact.empty()) {
        return std::nullopt;
    }
    if (IsRegularFile(exact.c_str())) {
        return exact;
    }
    // Only a name of the current directory is matched without regard to case; a path is taken
    // as it is.
    if (exact.find('/') != std::string::npos) {
        return std::nullopt;
    }
    for (auto& candidate : RegularFilesHere()) {
        if (EqualsIgnoreCase(candidate, name)) {
            return std::move(candidate);
        }
    }
    return std::nullopt;
}

std::string ErrnoText(int code) {
    std::array<char, 256> buffer{};
    return ::strerror_r(code, buffer.data(), buffer.size());  // GNU form: returns the text
}

// A new, empty file beside `target`, with the target's permissions when it exists (else the
// usual 0666 less the umask).
UniqueFd CreateTemporaryFile(const std::string& target, std::string& temporaryName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName = target + ".tmp-" + std::to_string(static_cast<long>(::getpid())) + "-" +
                        std::to_string(attempt);
        UniqueFd fd(::open(temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return UniqueFd();
}

// Temporary files of saves whose process was killed before the rename: they never touch the
// target, but would pile up save after save.
void RemoveStaleTemporaries(const std::string& target) {
    const std::string prefix = target + ".tmp-";
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir("."), &::closedir);
    if (!dir) {
        return;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        if (!name.starts_with(prefix)) {
            continue;
        }
        const std::string rest(name.substr(prefix.size()));
        char* end = nullptr;
        const long pid = std::strtol(rest.c_str(), &end, 10);
        const bool dead = end != rest.c_str() && *end == '-' && pid > 0 &&
                          pid != static_cast<long>(::getpid()) &&
                          ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
        if (dead) {
            ::unlink(entry->d_name);
        }
    }
}

void SyncDirectory(const std::string& directory) {
    // The rename is already done: a directory that cannot be flushed (some file systems refuse)
    // does not undo it, so the result is not reported.
    UniqueFd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) {
        ::fsync(dir.get());
    }
}

void SyncCurrentDirectory() {
    SyncDirectory(".");
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// The file that `path` stands for once symbolic links are followed (it may not exist yet), so
// that a save replaces the link's target and keeps the link. nullopt for a loop of links.
std::optional<std::string> FollowLinks(std::string path) {
    constexpr int kMaxLinks = 40;  // the kernel's own limit
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        std::array<char, 4096> link{};
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<std::size_t>(length) >= link.size()) {
            return path;  // unreadable: the rename below reports what is wrong
        }
        std::string next(link.data(), static_cast<std::size_t>(length));
        path = next.starts_with('/') || path.find('/') == std::string::npos
                   ? next
                   : DirectoryOf(path) + next;
    }
    errno = ELOOP;
    return std::nullopt;
}

}  // namespace

bool PosixFileSystem::fileExists(std::string_view name) {
    return ResolveRegularFile(name).has_value();
}

std::vector<std::string> PosixFileSystem::listFiles(std::string_view pattern) {
    std::vector<std::string> matches = RegularFilesHere();
    std::erase_if(matches, [&](const std::string& name) { return !WildcardMatch(pattern, name); });
    return matches;
}

std::optional<std::string> PosixFileSystem::readFile(std::string_view name) {
    const auto path = ResolveRegularFile(name);
    if (!path) {
        return std::nullopt;
    }
    UniqueFd fd(::open(path->c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    std::string contents;
    std::array<char, 65536> chunk{};
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk.data(), chunk.size());
        if (got == 0) {
            return contents;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        contents.append(chunk.data(), static_cast<std::size_t>(got));
    }
}

bool PosixFileSystem::writeFile(std::string_view name, std::string_view contents,
                                std::string& error) {
    const std::optional<std::string> followed =
        FollowLinks(ResolveRegularFile(name).value_or(std::string(name)));
    if (!followed) {
        error = ErrnoText(errno);
        return false;
    }
    const std::string& target = *followed;
    std::string temporaryName;
    UniqueFd fd = CreateTemporaryFile(target, temporaryName);
    if (!fd) {
        error = ErrnoText(errno);
        return false;
    }
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    bool ok = (!replacing || ::fchmod(fd.get(), old.st_mode & 07777) == 0) &&
              WriteAll(fd.get(), contents) && ::fsync(fd.get()) == 0;
    if (ok) {
        ok = ::close(fd.get()) == 0;  // reports a deferred write error (NFS, quota)
        fd.release();
        ok = ok && ::rename(temporaryName.c_str(), target.c_str()) == 0;
    }
    if (!ok) {
        const int code = errno;
        ::unlink(temporaryName.c_str());
        error = ErrnoText(code);
        return false;
    }
    if (cleanedTargets_.insert(target).second) {
        RemoveStaleTemporaries(target);  // a run leaves none behind itself, so once is enough
    }
    // A new name is made durable at once. A replacement's rename is not waited for: until the
    // file system commits it (with the next file's sync at the latest) the old file stands
    // whole, and each such wait costs the window thread several sleeps on the disk.
    if (!replacing) {
        SyncDirectory(DirectoryOf(target));
    }
    return true;
}

bool PosixFileSystem::createFolder(std::string_view path, std::string& error) {
    const std::string folder(path);
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = ErrnoText(errno);
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = ErrnoText(ENOTDIR);
        return false;
    }
    return true;
}

bool PosixFileSystem::renameFile(std::string_view from, std::string_view to, std::string& error) {
    const std::optional<std::string> source = ResolveRegularFile(from);
    if (!source) {
        error = ErrnoText(ENOENT);
        return false;
    }
    if (ResolveRegularFile(to) || ::access(std::string(to).c_str(), F_OK) == 0) {
        error = ErrnoText(EEXIST);
        return false;
    }
    if (::renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, std::string(to).c_str(),
                    RENAME_NOREPLACE) != 0) {
        error = ErrnoText(errno);
        return false;
    }
    SyncCurrentDirectory();
    return true;
}

}  // namespace drovana
