#include "platform/linux/PosixNamedEvents.h"

#include <fcntl.h>
#include <semaphore.h>
#include <sys/stat.h>

#include <string>

#include "platform/linux/PosixNames.h"

namespace drovana {
namespace {

// Where glibc keeps named semaphores: "/dev/shm/sem." + the name without its slash.
constexpr std::string_view kSemaphoreFilePrefix = "/dev/shm/sem.";

class PosixEvent final : public NamedEvent {
public:
    explicit PosixEvent(sem_t* semaphore) : semaphore_(semaphore) {}
    ~PosixEvent() override { ::sem_close(semaphore_); }

    // Posting only while the count is 0 keeps at most one signal pending, as an event does.
    void set() override {
        int value = 0;
        if (::sem_getvalue(semaphore_, &value) == 0 && value == 0) {
            ::sem_post(semaphore_);
        }
    }

private:
    sem_t* semaphore_;
};

bool SemaphoreFileOwnedByThisUser(std::string_view name) {
    const std::string path = std::string(kSemaphoreFilePrefix) + std::string(name);
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           OwnedByThisUser(info.st_uid);
}

}  // namespace

std::unique_ptr<NamedEvent> PosixNamedEvents::open(std::string_view name, Access /*access*/) {
    // Both access levels open the semaphore the same way: POSIX has no finer rights.
    const auto posixName = PosixObjectName(name);
    if (!posixName || !SemaphoreFileOwnedByThisUser(name)) {
        return nullptr;
    }
    sem_t* semaphore = ::sem_open(posixName->c_str(), 0);
    if (semaphore == SEM_FAILED) {
        return nullptr;
    }
    return std::make_unique<PosixEvent>(semaphore);
}

}  // namespace drovana
