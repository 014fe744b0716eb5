#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace drovana {

// A view of the first bytes of a shared-memory block. The bytes may be a copy taken when the
// view was made: bytes written through data() reach the block when the view is destroyed, at
// the latest, so release the view before signalling the block's reader.
class SharedMemoryView {
public:
    SharedMemoryView() = default;
    SharedMemoryView(const SharedMemoryView&) = delete;
    SharedMemoryView& operator=(const SharedMemoryView&) = delete;
    virtual ~SharedMemoryView() = default;

    // Start of the bytes; exactly the length asked for in map() is accessible.
    virtual std::byte* data() = 0;
    virtual std::size_t size() const = 0;
};

// An open shared-memory block. Destroying it closes the handle; the block itself stays.
class SharedMemoryBlock {
public:
    SharedMemoryBlock() = default;
    SharedMemoryBlock(const SharedMemoryBlock&) = delete;
    SharedMemoryBlock& operator=(const SharedMemoryBlock&) = delete;
    virtual ~SharedMemoryBlock() = default;

    // Maps the first `length` bytes; nullptr when the block is shorter or cannot be mapped.
    virtual std::unique_ptr<SharedMemoryView> map(std::size_t length) = 0;
};

class SharedMemory {
public:
    enum class Access { Read, ReadWrite };

    SharedMemory() = default;
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;
    virtual ~SharedMemory() = default;

    // Opens the block of that name; nullptr when it does not exist (not an error).
    virtual std::unique_ptr<SharedMemoryBlock> open(std::string_view name, Access access) = 0;
};

}  // namespace drovana
