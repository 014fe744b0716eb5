/*
 * Creates the named POSIX objects of the link and removes them again. Both Create functions check
 * the name, unlink an old object if asked to, and create exclusively, so an existing object is
 * reported and not silently shared. The object returned keeps the name, because its destructor
 * needs it for the unlink.
 */
#include "SimObjects.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/linux/UniqueFd.h"

namespace drovana::sim {
namespace {

constexpr mode_t kOwnerOnly = 0600;

std::string AlreadyExists(const std::string& posixName) {
    return posixName +
           " already exists: the game's plugin or another drovana-sim is running, or a crashed "
           "run left it behind (--replace takes it over)";
}

std::string CannotCreate(const std::string& posixName, int code) {
    return "cannot create " + posixName + ": " + std::strerror(code);
}

// Takes the name without its slash: "abc" becomes "/abc", while "a/b" and an empty name are
// refused, as a portable POSIX object name has one slash, at the start.
std::optional<std::string> ValidName(std::string_view name, std::string& error) {
    if (name.empty() || name.find('/') != std::string_view::npos) {
        error = "not an object name: \"" + std::string(name) + "\"";
        return std::nullopt;
    }
    return "/" + std::string(name);
}

}  // namespace

std::unique_ptr<CreatedSharedMemory> CreatedSharedMemory::Create(std::string_view name,
                                                                 std::size_t size, bool replace,
                                                                 std::string& error) {
    const auto posixName = ValidName(name, error);
    if (!posixName) {
        return nullptr;
    }
    // The result is ignored, as there may be nothing to remove. Only the name goes: a process that
    // still has the old object open keeps that one and does not see the new one.
    if (replace) {
        ::shm_unlink(posixName->c_str());
    }
    UniqueFd fd(::shm_open(posixName->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly));
    if (!fd) {
        error = errno == EEXIST ? AlreadyExists(*posixName) : CannotCreate(*posixName, errno);
        return nullptr;
    }
    // posix_fallocate refuses a length of 0, and a new object is empty anyway.
    if (size > 0) {
        // Reserves the space now, so a lack of it shows here and not at a later write. The call
        // returns its error code instead of setting errno. On failure the name is unlinked by
        // hand, since no CreatedSharedMemory exists yet to do it.
        if (const int code = ::posix_fallocate(fd.get(), 0, static_cast<off_t>(size)); code != 0) {
            error = CannotCreate(*posixName, code);
            ::shm_unlink(posixName->c_str());
            return nullptr;
        }
    }
    return std::make_unique<CreatedSharedMemory>(Token{}, *posixName, std::move(fd), size);
}

CreatedSharedMemory::~CreatedSharedMemory() {
    ::shm_unlink(posixName_.c_str());
}

void CreatedSharedMemory::write(const std::byte* bytes, std::size_t size) {
    // A full file system loses this one write.
    [[maybe_unused]] const ssize_t written = ::pwrite(fd_.get(), bytes, size, 0);
}

bool CreatedSharedMemory::read(std::byte* bytes, std::size_t size) const {
    // A shorter object gives a smaller count and an error gives -1; both compare unequal. After
    // false the buffer may be partly filled.
    return ::pread(fd_.get(), bytes, size, 0) == static_cast<ssize_t>(size);
}

std::unique_ptr<CreatedSemaphore> CreatedSemaphore::Create(std::string_view name, bool replace,
                                                           std::string& error) {
    const auto posixName = ValidName(name, error);
    if (!posixName) {
        return nullptr;
    }
    if (replace) {
        ::sem_unlink(posixName->c_str());
    }
    // With a count of 0, the first wait blocks until someone posts.
    sem_t* semaphore = ::sem_open(posixName->c_str(), O_CREAT | O_EXCL, kOwnerOnly, 0U);
    if (semaphore == SEM_FAILED) {
        error = errno == EEXIST ? AlreadyExists(*posixName) : CannotCreate(*posixName, errno);
        return nullptr;
    }
    return std::make_unique<CreatedSemaphore>(Token{}, *posixName, semaphore);
}

// No thread may still be waiting on the semaphore here, so its users must be joined first.
CreatedSemaphore::~CreatedSemaphore() {
    ::sem_close(semaphore_);
    ::sem_unlink(posixName_.c_str());
}

}  // namespace drovana::sim
