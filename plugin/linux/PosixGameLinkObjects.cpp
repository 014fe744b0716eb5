// Linux: POSIX shared memory and named semaphores, pthreads. Each libc function is pinned to its
// oldest symbol version, so the library loads with any glibc from 2.17 on.
//
// The plugin holds no mapping of any object after init: another process of the player's user
// can shrink any file in /dev/shm, and touching a mapped page past a file's end raises SIGBUS in
// the game. The blocks are written and read with pwrite/pread, and the ready semaphore is
// watched through its file (glibc keeps the count in the first 32-bit word, little-endian).
#include "GameLinkObjects.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "LineIntake.h"

__asm__(".symver shm_open,shm_open@GLIBC_2.2.5");
__asm__(".symver shm_unlink,shm_unlink@GLIBC_2.2.5");
__asm__(".symver sem_open,sem_open@GLIBC_2.2.5");
__asm__(".symver sem_close,sem_close@GLIBC_2.2.5");
__asm__(".symver sem_unlink,sem_unlink@GLIBC_2.2.5");
__asm__(".symver pthread_create,pthread_create@GLIBC_2.2.5");
__asm__(".symver pthread_join,pthread_join@GLIBC_2.2.5");

namespace drovana::plugin {
namespace {

constexpr mode_t kOwnerOnly = 0600;
// Where glibc keeps named semaphores: this folder, "sem." and the name after its slash.
constexpr char kSemaphoreFolder[] = "/dev/shm/sem.";

void Describe(ErrorText& error, const char* what, const char* name, int code) {
    std::snprintf(error.text, sizeof error.text, "cannot %s %s: %s", what, name,
                  std::strerror(code));
}

// fstat and lstat bind to GLIBC_2.33; before it, they were inline wrappers. The system calls
// themselves fill the same struct stat on x86-64.
int StatusOf(int fd, struct stat& info) {
    return static_cast<int>(::syscall(SYS_fstat, fd, &info));
}

int StatusOfLink(const char* path, struct stat& info) {
    return static_cast<int>(::syscall(SYS_lstat, path, &info));
}

int Descriptor(std::intptr_t handle) {
    return static_cast<int>(handle - 1);
}

void Remember(std::uint64_t& device, std::uint64_t& inode, const struct stat& info) {
    device = static_cast<std::uint64_t>(info.st_dev);
    inode = static_cast<std::uint64_t>(info.st_ino);
}

bool SameFile(std::uint64_t device, std::uint64_t inode, const struct stat& info) {
    return static_cast<std::uint64_t>(info.st_dev) == device &&
           static_cast<std::uint64_t>(info.st_ino) == inode;
}

struct SemaphorePath {
    char text[64];
};

SemaphorePath SemaphoreFile(const char* posixName) {
    SemaphorePath path{};
    std::snprintf(path.text, sizeof path.text, "%s%s", kSemaphoreFolder, posixName + 1);
    return path;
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

// The block's pages are taken now, so that a full file system is an error of init, not a
// write that finds no page later.
bool CreateBlock(const char* name, std::size_t size, std::intptr_t& handle, std::uint64_t& device,
                 std::uint64_t& inode, ErrorText& error) {
    const int fd = CreateSharedMemoryFd(name);
    if (fd < 0) {
        Describe(error, "create", name, errno);
        return false;
    }
    struct stat info {};
    const int reserved = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
    if (reserved != 0 || StatusOf(fd, info) != 0) {
        Describe(error, "reserve the space of", name, reserved != 0 ? reserved : errno);
        ::close(fd);
        ::shm_unlink(name);
        return false;
    }
    Remember(device, inode, info);
    handle = fd + 1;
    return true;
}

// The object at `name` is the one made here: same device and inode. Opened without blocking,
// whatever stands there now.
bool BlockStillOurs(const char* name, std::uint64_t device, std::uint64_t inode) {
    const int fd = ::shm_open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    const bool ours = StatusOf(fd, info) == 0 && SameFile(device, inode, info);
    ::close(fd);
    return ours;
}

void RemoveBlock(std::intptr_t& handle, const char* name, std::uint64_t device,
                 std::uint64_t inode) {
    if (handle != 0) {
        if (BlockStillOurs(name, device, inode)) {
            ::shm_unlink(name);
        }
        ::close(Descriptor(handle));
        handle = 0;
    }
}

// Made by glibc, so that its layout is the one Drovana's sem_open expects, and closed again at
// once: what stays is the file's identity and, for the ready signal, a descriptor of it.
bool CreateSemaphore(const char* name, bool keepOpen, std::intptr_t& handle, std::uint64_t& device,
                     std::uint64_t& inode, ErrorText& error) {
    sem_t* semaphore = ::sem_open(name, O_CREAT | O_EXCL, kOwnerOnly, 0U);
    if (semaphore == SEM_FAILED && errno == EEXIST && ::sem_unlink(name) == 0) {
        semaphore = ::sem_open(name, O_CREAT | O_EXCL, kOwnerOnly, 0U);
    }
    if (semaphore == SEM_FAILED) {
        Describe(error, "create", name, errno);
        return false;
    }
    ::sem_close(semaphore);
    const SemaphorePath path = SemaphoreFile(name);
    const int fd = ::open(path.text, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || StatusOf(fd, info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        Describe(error, "open", path.text, fd < 0 ? errno : EPERM);
        if (fd >= 0) {
            ::close(fd);
        }
        ::sem_unlink(name);
        return false;
    }
    Remember(device, inode, info);
    if (keepOpen) {
        handle = fd + 1;
    } else {
        ::close(fd);
        handle = 1;  // made, nothing held
    }
    return true;
}

void RemoveSemaphore(std::intptr_t& handle, const char* name, std::uint64_t device,
                     std::uint64_t inode) {
    if (handle == 0) {
        return;
    }
    struct stat info {};
    if (StatusOfLink(SemaphoreFile(name).text, info) == 0 && SameFile(device, inode, info)) {
        ::sem_unlink(name);
    }
    if (handle > 1) {
        ::close(Descriptor(handle));
    }
    handle = 0;
}

// A post waiting: the count is not 0. Taking it sets the count to 0, so posts made meanwhile
// count as one, as an event's do (Drovana posts only while the count is 0, 120 ms apart).
LineSignal TakePost(int fd) {
    unsigned char count[4];
    const ssize_t got = ::pread(fd, count, sizeof count, 0);
    if (got < 0) {
        return errno == EINTR ? LineSignal::TimedOut : LineSignal::Failed;
    }
    if (got != sizeof count || (count[0] | count[1] | count[2] | count[3]) == 0) {
        return LineSignal::TimedOut;
    }
    const unsigned char zero[4] = {};
    // A count not set back to 0 only takes the same post again at the next poll.
    [[maybe_unused]] const ssize_t reset = ::pwrite(fd, zero, sizeof zero, 0);
    return LineSignal::Signalled;
}

}  // namespace

bool GameLinkObjects::create(ErrorText& error) {
    const bool made = CreateBlock(gamelink::kTelemetryBlock.path, kTelemetryBlockBytes,
                                  telemetry_.handle, telemetry_.device, telemetry_.inode, error) &&
                      CreateBlock(gamelink::kMessageBlock.path, gamelink::kMessageBlockBytes,
                                  messages_.handle, messages_.device, messages_.inode, error) &&
                      CreateSemaphore(gamelink::kReadySignal.path, true, ready_.handle,
                                      ready_.device, ready_.inode, error) &&
                      // "complete" last: its existence tells Drovana that lines are taken.
                      CreateSemaphore(gamelink::kCompleteSignal.path, false, complete_.handle,
                                      complete_.device, complete_.inode, error);
    if (!made) {
        destroy();
    }
    return made;
}

void GameLinkObjects::destroy() {
    RemoveSemaphore(complete_.handle, gamelink::kCompleteSignal.path, complete_.device,
                    complete_.inode);
    RemoveSemaphore(ready_.handle, gamelink::kReadySignal.path, ready_.device, ready_.inode);
    RemoveBlock(messages_.handle, gamelink::kMessageBlock.path, messages_.device, messages_.inode);
    RemoveBlock(telemetry_.handle, gamelink::kTelemetryBlock.path, telemetry_.device,
                telemetry_.inode);
}

const char* GameLinkObjects::note(bool& warning) const {
    warning = false;
    return "";
}

void GameLinkObjects::writeTelemetry(const unsigned char* block) {
    if (telemetry_.handle != 0) {
        // A write that fails leaves the last block; the next frame writes again.
        [[maybe_unused]] const ssize_t written =
            ::pwrite(Descriptor(telemetry_.handle), block, kTelemetryBlockBytes, 0);
    }
}

bool GameLinkObjects::readMessages(unsigned char* block) {
    constexpr auto kWhole = static_cast<ssize_t>(gamelink::kMessageBlockBytes);
    return messages_.handle != 0 &&
           ::pread(Descriptor(messages_.handle), block, gamelink::kMessageBlockBytes, 0) == kWhole;
}

LineSignal GameLinkObjects::waitForLine(std::uint32_t timeoutMs, StopSignal& stop) {
    const int fd = Descriptor(ready_.handle);
    const LineSignal waiting = TakePost(fd);
    if (waiting != LineSignal::TimedOut) {
        return waiting;
    }
    stop.rest(timeoutMs);
    return TakePost(fd);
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

std::uint64_t MonotonicMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000U +
           static_cast<std::uint64_t>(now.tv_nsec) / 1000000U;
}

// A private futex on the flag: the rest ends when shutdown raises it, so that shutdown does not
// wait out the worker's rest.
void StopSignal::rest(std::uint32_t milliseconds) {
    static_assert(sizeof raised_ == sizeof(std::uint32_t));
    const timespec timeout{.tv_sec = static_cast<time_t>(milliseconds / 1000U),
                           .tv_nsec = static_cast<long>(milliseconds % 1000U) * 1000000L};
    ::syscall(SYS_futex, &raised_, FUTEX_WAIT_PRIVATE, 0U, &timeout, nullptr, 0U);
}

void StopSignal::raise() {
    raised_.store(1, std::memory_order_release);
    ::syscall(SYS_futex, &raised_, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0U);
}

}  // namespace drovana::plugin
