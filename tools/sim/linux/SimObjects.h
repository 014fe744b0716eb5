#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <semaphore.h>

#include "platform/linux/UniqueFd.h"

namespace drovana::sim {

// A POSIX shared-memory object this process created, written and read with pwrite/pread: with no
// mapping, another process that shrinks it cannot end the simulator (SIGBUS). Destroying it
// unlinks it.
class CreatedSharedMemory {
public:
    // Creates "/" + name with `size` bytes, their space reserved (0 is allowed: Drovana takes
    // such an object as present but short).
    // `replace` unlinks an object of that name first. nullptr and a reason in `error` on failure.
    static std::unique_ptr<CreatedSharedMemory> Create(std::string_view name, std::size_t size,
                                                       bool replace, std::string& error);
    CreatedSharedMemory(const CreatedSharedMemory&) = delete;
    CreatedSharedMemory& operator=(const CreatedSharedMemory&) = delete;
    ~CreatedSharedMemory();

    // The first `size` bytes; a write to a shrunk object makes it that long again.
    void write(const std::byte* bytes, std::size_t size);
    // False when the object is shorter than `size` now.
    bool read(std::byte* bytes, std::size_t size) const;
    std::size_t size() const { return size_; }
    const std::string& posixName() const { return posixName_; }

private:
    struct Token {
        explicit Token() = default;
    };

public:
    CreatedSharedMemory(Token, std::string posixName, UniqueFd fd, std::size_t size)
        : posixName_(std::move(posixName)), fd_(std::move(fd)), size_(size) {}

private:
    std::string posixName_;
    UniqueFd fd_;
    std::size_t size_;
};

// A named POSIX semaphore this process created (count 0). Destroying it closes and unlinks it.
class CreatedSemaphore {
public:
    static std::unique_ptr<CreatedSemaphore> Create(std::string_view name, bool replace,
                                                    std::string& error);
    CreatedSemaphore(const CreatedSemaphore&) = delete;
    CreatedSemaphore& operator=(const CreatedSemaphore&) = delete;
    ~CreatedSemaphore();

    sem_t* get() { return semaphore_; }
    const std::string& posixName() const { return posixName_; }

private:
    struct Token {
        explicit Token() = default;
    };

public:
    CreatedSemaphore(Token, std::string posixName, sem_t* semaphore)
        : posixName_(std::move(posixName)), semaphore_(semaphore) {}

private:
    std::string posixName_;
    sem_t* semaphore_;
};

}  // namespace drovana::sim
