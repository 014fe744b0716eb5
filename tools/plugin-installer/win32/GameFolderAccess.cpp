/*
 * Keeps two installer runs in one Windows session from working at the same time, using a named
 * mutex that is held for as long as the returned FolderLock lives. The folder's name is ignored,
 * so runs for different games also wait for each other. Owner and user are empty strings here.
 */
#include "GameFolderAccess.h"

#include <windows.h>

namespace drovana::installer {

namespace {

// One mutex for the session: a second drovana-plugin.exe waits until the first has finished.
class SessionMutex final : public FolderLock {
public:
    explicit SessionMutex(HANDLE mutex) : mutex_(mutex) {}
    SessionMutex(const SessionMutex&) = delete;
    SessionMutex& operator=(const SessionMutex&) = delete;
    ~SessionMutex() override {
        // A mutex can be released only by the thread that took it, so the lock must be destroyed
        // on the thread that called LockGameFolder.
        ReleaseMutex(mutex_);
        CloseHandle(mutex_);
    }

private:
    HANDLE mutex_;
};

}  // namespace

std::unique_ptr<FolderLock> LockGameFolder(const std::string&,
                                           const std::function<void()>& waiting) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\drovana-plugin");
    if (mutex == nullptr) {
        return nullptr;
    }
    // Trying without waiting first means that waiting is called once, and only if another run
    // holds the mutex.
    DWORD result = WaitForSingleObject(mutex, 0);
    if (result == WAIT_TIMEOUT) {
        if (waiting) {
            waiting();
        }
        result = WaitForSingleObject(mutex, INFINITE);
    }
    // WAIT_ABANDONED also grants ownership: the earlier holder ended without releasing the mutex.
    if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return nullptr;
    }
    return std::make_unique<SessionMutex>(mutex);
}

std::string OwnerOf(const std::string&) {
    return {};
}

std::string CurrentUser() {
    return {};
}

}  // namespace drovana::installer
