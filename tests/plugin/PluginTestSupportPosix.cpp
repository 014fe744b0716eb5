// The game link's objects as the tests see them on Linux: through /dev/shm.
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "PluginTestSupport.h"

namespace drovana::testing {

// The descriptor is needed just for the size check and mmap; the mapping holds its own reference
// to the object, so the early close does not end the view.
std::optional<TelemetryBlockView> TelemetryBlockView::Open() {
    const int fd = ::shm_open(gamelink::kTelemetryBlock.path, O_RDONLY, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    void* data = MAP_FAILED;
    // An object that is created but not yet sized has 0 bytes: mmap would still succeed and the
    // first read would end in SIGBUS. Here data stays MAP_FAILED, so a short block leaves by the
    // same return as a failed mapping.
    if (::fstat(fd, &info) == 0 && info.st_size >= static_cast<off_t>(kTelemetryBlockBytes)) {
        data = ::mmap(nullptr, kTelemetryBlockBytes, PROT_READ, MAP_SHARED, fd, 0);
    }
    ::close(fd);
    if (data == MAP_FAILED) {
        return std::nullopt;
    }
    return TelemetryBlockView(static_cast<const unsigned char*>(data));
}

TelemetryBlockView::~TelemetryBlockView() {
    if (data_ != nullptr) {
        ::munmap(const_cast<unsigned char*>(data_), kTelemetryBlockBytes);
    }
}

std::optional<ObjectFile> StatObject(std::string_view file) {
    struct stat info {};
    if (::stat(("/dev/shm/" + std::string(file)).c_str(), &info) != 0) {
        return std::nullopt;
    }
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type: a
    // regular file's 0100600 becomes 0600.
    return ObjectFile{static_cast<unsigned>(info.st_mode & 07777),
                      static_cast<long long>(info.st_size), static_cast<unsigned>(info.st_uid)};
}

bool ObjectExists(std::string_view file) {
    return StatObject(file).has_value();
}

bool AnyGameLinkObject() {
    // glibc keeps a named semaphore in /dev/shm with "sem." before its name, while a shared memory
    // object has its plain name there.
    const std::string semaphore = "sem.";
    return ObjectExists(gamelink::kTelemetryBlock.name()) ||
           ObjectExists(gamelink::kMessageBlock.name()) ||
           ObjectExists(semaphore + gamelink::kReadySignal.name()) ||
           ObjectExists(semaphore + gamelink::kCompleteSignal.name());
}

bool SendLine(std::string_view bytes, std::optional<std::uint16_t> length) {
    const int fd = ::shm_open(gamelink::kMessageBlock.path, O_RDWR, 0);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size < static_cast<off_t>(kMessageBlockBytes)) {
        ::close(fd);
        return false;  // as Drovana does: a short block takes no line
    }
    void* data = ::mmap(nullptr, kMessageBlockBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    // Without O_CREAT a missing semaphore gives SEM_FAILED; the probe never makes the object
    // itself.
    sem_t* ready = ::sem_open(gamelink::kReadySignal.path, 0);
    if (data == MAP_FAILED || ready == SEM_FAILED) {
        if (data != MAP_FAILED) {
            ::munmap(data, kMessageBlockBytes);
        }
        return false;
    }
    // The block is filled before the post, so that a reader woken by the semaphore finds the whole
    // line.
    FillMessageBlock(static_cast<unsigned char*>(data), bytes, length);
    int count = 0;
    // Two calls with no reader between them leave the count at 1: the second line replaces the
    // first in the block, and the reader is woken once.
    if (::sem_getvalue(ready, &count) == 0 && count == 0) {
        ::sem_post(ready);
    }
    ::sem_close(ready);
    ::munmap(data, kMessageBlockBytes);
    return true;
}

}  // namespace drovana::testing
