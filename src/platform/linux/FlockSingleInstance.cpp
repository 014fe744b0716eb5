/*
 * Guards against a second running copy with a non-blocking exclusive flock on a lock file.
 * acquire() chooses the path, opens or creates the file, checks it and then tries the lock. A lock
 * held elsewhere gives false; other failures print a notice to stderr and give true with no lock
 * held. The open descriptor in lock_ carries the lock.
 */
#include "platform/linux/FlockSingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/linux/PosixNames.h"

namespace drovana {
namespace {

bool IsPrivateDirectoryOfThisUser(const std::string& path) {
    struct stat info {};
    return !path.empty() && path.front() == '/' && ::stat(path.c_str(), &info) == 0 &&
           S_ISDIR(info.st_mode) && OwnedByThisUser(info.st_uid);
}

void SayLockNotUsed(const std::string& path, const char* reason) {
    std::fprintf(stderr, "drovana: not using the instance lock %s: %s\n", path.c_str(), reason);
}

}  // namespace

// Slashes are replaced too, so the name cannot point into another folder. Different names can
// share a stem: "a/b" and "a_b" both give "a_b" and so the same lock.
std::string LockFileStem(std::string_view name) {
    std::string stem;
    for (const char c : name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        stem.push_back(keep ? c : '_');
    }
    return stem.empty() ? std::string("instance") : stem;
}

FlockSingleInstance::FlockSingleInstance(std::string runtimeDirectory,
                                         std::string fallbackDirectory)
    : runtimeDirectory_(std::move(runtimeDirectory)),
      fallbackDirectory_(std::move(fallbackDirectory)) {}

std::string FlockSingleInstance::lockPath(std::string_view name) const {
    const std::string stem = LockFileStem(name);
    if (IsPrivateDirectoryOfThisUser(runtimeDirectory_)) {
        return runtimeDirectory_ + "/" + stem + ".lock";
    }
    return fallbackDirectory_ + "/" + stem + "-" + std::to_string(::geteuid()) + ".lock";
}

bool FlockSingleInstance::acquire(std::string_view name) {
    // Needed when the same name is taken again: a second open of the file would conflict with our
    // own lock and give false.
    release();
    const std::string path = lockPath(name);
    // O_NOFOLLOW: in a shared folder such as /tmp another user could plant a link.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) {
        SayLockNotUsed(path, std::strerror(errno));
        return true;  // a guard that cannot be made counts as taken
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || !OwnedByThisUser(info.st_uid)) {
        // Another user's file is not trusted: its owner could hold the lock to keep us out.
        SayLockNotUsed(path, "it belongs to another user");
        return true;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return false;
        }
        SayLockNotUsed(path, std::strerror(errno));
        return true;
    }
    // Without this move the descriptor would close on return and drop the lock.
    lock_ = std::move(fd);
    return true;
}

void FlockSingleInstance::release() {
    // The file stays on disk: deleting it could let two processes lock different files under one
    // path.
    lock_.reset();
}

}  // namespace drovana
