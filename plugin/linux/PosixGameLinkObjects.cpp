// Linux: POSIX shared memory and named semaphores, pthreads. Each libc function is pinned to its
// oldest symbol version, so the library loads with any glibc from 2.17 on.
#include "GameLinkObjects.h"

#include "LineIntake.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

__asm__(".symver shm_open,shm_open@GLIBC_2.2.5");
__asm__(".symver shm_unlink,shm_unlink@GLIBC_2.2.5");
__asm__(".symver sem_open,sem_open@GLIBC_2.2.5");
__asm__(".symver sem_close,sem_close@GLIBC_2.2.5");
__asm__(".symver sem_unlink,sem_unlink@GLIBC_2.2.5");
__asm__(".symver sem_timedwait,sem_timedwait@GLIBC_2.2.5");
__asm__(".symver pthread_create,pthread_create@GLIBC_2.2.5");
__asm__(".symver pthread_join,pthread_join@GLIBC_2.2.5");
__asm__(".symver dlsym,dlsym@GLIBC_2.2.5");

namespace drovana::plugin {
namespace {

constexpr mode_t kOwnerOnly = 0600;
constexpr const char* kTelemetryName = gamelink::kTelemetryBlock.path;
constexpr const char* kMessagesName = gamelink::kMessageBlock.path;
constexpr const char* kCompleteName = gamelink::kCompleteSignal.path;
constexpr const char* kReadyName = gamelink::kReadySignal.path;

void Describe(ErrorText& error, const char* what, const char* name, int code) {
    std::snprintf(error.text, sizeof error.text, "cannot %s %s: %s", what, name,
                  std::strerror(code));
}

// A new object of this name, mode 0600. A leftover is removed first; in /dev/shm (sticky) only
// its owner can do that, so another user's object makes this fail instead of being used.
int CreateSharedMemoryFd(const char* name) {
    int fd = ::shm_open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
    if (fd < 0 && errno == EEXIST && ::shm_unlink(name) == 0) {
        fd = ::shm_open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
    }
    return fd;
}

unsigned char* CreateBlock(const char* name, std::size_t size, ErrorText& error) {
    const int fd = CreateSharedMemoryFd(name);
    if (fd < 0) {
        Describe(error, "create", name, errno);
        return nullptr;
    }
    void* address = MAP_FAILED;
    if (::ftruncate(fd, static_cast<off_t>(size)) == 0) {
        address = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    const int code = errno;
    ::close(fd);
    if (address == MAP_FAILED) {
        Describe(error, "map", name, code);
        ::shm_unlink(name);
        return nullptr;
    }
    return static_cast<unsigned char*>(address);
}

void RemoveBlock(unsigned char*& block, const char* name, std::size_t size) {
    if (block != nullptr) {
        ::munmap(block, size);
        ::shm_unlink(name);
        block = nullptr;
    }
}

sem_t* CreateSemaphore(const char* name, ErrorText& error) {
    sem_t* semaphore = ::sem_open(name, O_CREAT | O_EXCL, kOwnerOnly, 0U);
    if (semaphore == SEM_FAILED && errno == EEXIST && ::sem_unlink(name) == 0) {
        semaphore = ::sem_open(name, O_CREAT | O_EXCL, kOwnerOnly, 0U);
    }
    if (semaphore == SEM_FAILED) {
        Describe(error, "create", name, errno);
        return nullptr;
    }
    return semaphore;
}

void RemoveSemaphore(void*& semaphore, const char* name) {
    if (semaphore != nullptr) {
        ::sem_close(static_cast<sem_t*>(semaphore));
        ::sem_unlink(name);
        semaphore = nullptr;
    }
}

timespec DeadlineAfter(clockid_t clock, std::uint32_t milliseconds) {
    timespec deadline{};
    ::clock_gettime(clock, &deadline);
    const long nanoseconds = deadline.tv_nsec + static_cast<long>(milliseconds % 1000U) * 1000000L;
    deadline.tv_sec += static_cast<time_t>(milliseconds / 1000U) + nanoseconds / 1000000000L;
    deadline.tv_nsec = nanoseconds % 1000000000L;
    return deadline;
}

// sem_clockwait (glibc 2.30) waits against the monotonic clock: with sem_timedwait's wall-clock
// deadline, setting the system clock back would hold the worker, and so the game's shutdown,
// for that long. Looked up at run time, so that older glibc still loads the library.
using ClockWait = int (*)(sem_t*, clockid_t, const timespec*);

ClockWait clockWait = nullptr;  // set before the worker starts

int WaitUntil(sem_t* semaphore, std::uint32_t timeoutMs) {
    if (clockWait != nullptr) {
        const timespec deadline = DeadlineAfter(CLOCK_MONOTONIC, timeoutMs);
        return clockWait(semaphore, CLOCK_MONOTONIC, &deadline);
    }
    const timespec deadline = DeadlineAfter(CLOCK_REALTIME, timeoutMs);
    return ::sem_timedwait(semaphore, &deadline);
}

}  // namespace

bool GameLinkObjects::create(ErrorText& error) {
    clockWait = reinterpret_cast<ClockWait>(::dlsym(RTLD_DEFAULT, "sem_clockwait"));
    telemetry_ = CreateBlock(kTelemetryName, kTelemetryBlockBytes, error);
    if (telemetry_ != nullptr) {
        messages_ = CreateBlock(kMessagesName, kMessageBlockBytes, error);
    }
    if (messages_ != nullptr) {
        ready_ = CreateSemaphore(kReadyName, error);
    }
    // "complete" last: its existence tells Drovana that lines are taken.
    if (ready_ != nullptr) {
        complete_ = CreateSemaphore(kCompleteName, error);
    }
    if (complete_ == nullptr) {
        destroy();
        return false;
    }
    lineBlock_ = messages_;
    return true;
}

const char* GameLinkObjects::note(bool& warning) const {
    warning = false;
    return "";
}

void GameLinkObjects::telemetryWritten() {}

void GameLinkObjects::destroy() {
    RemoveSemaphore(complete_, kCompleteName);
    RemoveSemaphore(ready_, kReadyName);
    lineBlock_ = nullptr;
    RemoveBlock(messages_, kMessagesName, kMessageBlockBytes);
    RemoveBlock(telemetry_, kTelemetryName, kTelemetryBlockBytes);
}

LineSignal GameLinkObjects::waitForLine(std::uint32_t timeoutMs) {
    while (WaitUntil(static_cast<sem_t*>(ready_), timeoutMs) != 0) {
        if (errno == ETIMEDOUT) {
            return LineSignal::TimedOut;
        }
        if (errno != EINTR) {
            return LineSignal::Failed;
        }
    }
    return LineSignal::Signalled;
}

bool WorkerThread::start(Body body, void* argument) {
    static_assert(sizeof(pthread_t) <= sizeof(handle_));
    body_ = body;
    argument_ = argument;
    const auto run = [](void* self) -> void* {
        const auto* worker = static_cast<WorkerThread*>(self);
        worker->body_(worker->argument_);
        return nullptr;
    };
    pthread_t thread{};
    if (::pthread_create(&thread, nullptr, run, this) != 0) {
        return false;
    }
    handle_ = static_cast<std::uintptr_t>(thread);
    running_ = true;
    return true;
}

void WorkerThread::join() {
    if (running_) {
        ::pthread_join(static_cast<pthread_t>(handle_), nullptr);
        running_ = false;
    }
}

}  // namespace drovana::plugin
