/*
 * Lets one process at a time change a game folder, by an flock on the folder itself, and names the
 * users behind files and the process.
 */
#include "GameFolderAccess.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace drovana::installer {

namespace {

class FlockedFolder final : public FolderLock {
public:
    explicit FlockedFolder(int descriptor) : descriptor_(descriptor) {}
    FlockedFolder(const FlockedFolder&) = delete;
    FlockedFolder& operator=(const FlockedFolder&) = delete;
    // Closing the descriptor releases the lock, so the lock lasts as long as this object.
    ~FlockedFolder() override { ::close(descriptor_); }

private:
    int descriptor_;
};

bool Flock(int descriptor, int operation) {
    int result = 0;
    // A signal can interrupt the wait; only then is the call repeated. Other errors leave errno
    // for the caller.
    do {
        result = ::flock(descriptor, operation);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

}  // namespace

std::unique_ptr<FolderLock> LockGameFolder(const std::string& folder,
                                           const std::function<void()>& waiting) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    // Tried without blocking first, so that `waiting` is called only when another holder is in the
    // way, before the blocking call.
    if (!Flock(descriptor, LOCK_EX | LOCK_NB)) {
        const bool busy = errno == EWOULDBLOCK;
        if (busy && waiting) {
            waiting();
        }
        if (!busy || !Flock(descriptor, LOCK_EX)) {
            ::close(descriptor);
            return nullptr;
        }
    }
    return std::make_unique<FlockedFolder>(descriptor);
}

namespace {

std::string UserName(uid_t uid) {
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        // pw_name points into `buffer`; the returned string is a copy.
        return found->pw_name;
    }
    return std::to_string(uid);
}

}  // namespace

std::string OwnerOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return {};
    }
    return UserName(status.st_uid);
}

std::string CurrentUser() {
    // The effective user, since file access is judged by it.
    return UserName(::geteuid());
}

}  // namespace drovana::installer
