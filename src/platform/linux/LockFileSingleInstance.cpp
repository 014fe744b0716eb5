#include "platform/linux/LockFileSingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace drovana {
namespace {

constexpr mode_t kPlayerOnly = 0600;

void SayGuardNotUsed(const std::string& file, const char* reason) {
    std::fprintf(stderr, "drovana: not using the instance guard %s: %s\n", file.c_str(), reason);
}

// The lock file, opened without following a link, and only for reading: a file open for writing
// would keep its file system from being remounted read-only. A file that is not a regular one of
// this user's is no guard of ours: with it, whoever owns it could hold the lock.
UniqueFd OpenLockFile(const std::string& file) {
    UniqueFd lock(
        ::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, kPlayerOnly));
    if (!lock) {
        SayGuardNotUsed(file, std::strerror(errno));
        return lock;
    }
    struct stat info {};
    if (::fstat(lock.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        SayGuardNotUsed(file, "it is not a file of this user's");
        return UniqueFd();
    }
    // A mode widened by hand would let other users open it.
    if ((info.st_mode & 07777) != kPlayerOnly) {
        ::fchmod(lock.get(), kPlayerOnly);
    }
    return lock;
}

}  // namespace

std::string GuardNameStem(std::string_view name) {
    std::string stem;
    for (const char c : name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        stem.push_back(keep ? c : '_');
    }
    return stem.empty() ? std::string("instance") : stem;
}

std::string LockFileSingleInstance::lockFileName(std::string_view name) {
    return "." + GuardNameStem(name) + ".lock";
}

bool LockFileSingleInstance::acquire(std::string_view name) {
    release();
    const std::string file = lockFileName(name);
    UniqueFd lock = OpenLockFile(file);
    if (!lock) {
        return true;  // a guard that cannot be made counts as taken
    }
    int locked = 0;
    do {
        locked = ::flock(lock.get(), LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        if (errno == EWOULDBLOCK) {
            return false;  // only this user's processes can open the file
        }
        SayGuardNotUsed(file, std::strerror(errno));
        return true;
    }
    lock_ = std::move(lock);
    return true;
}

void LockFileSingleInstance::release() {
    lock_.reset();
}

}  // namespace drovana
