/*
 * Opens an existing named file mapping and maps its first bytes into this process. open gives a
 * block that owns the mapping handle, and map gives a view that owns one mapped region. The rights
 * chosen at open are kept in the block and used again for mapping, so a block opened for reading
 * gives read-only views. A failed open or mapping comes back as null.
 */
#include "platform/win32/Win32SharedMemory.h"

#include <windows.h>

#include "platform/win32/AnsiText.h"
#include "platform/win32/UniqueHandle.h"

namespace drovana {
namespace {

// Outlives its block if need be: Windows keeps the section alive while a view of it is mapped.
class Win32View final : public SharedMemoryView {
public:
    Win32View(void* address, std::size_t size) : address_(address), size_(size) {}
    ~Win32View() override { ::UnmapViewOfFile(address_); }

    std::byte* data() override { return static_cast<std::byte*>(address_); }
    std::size_t size() const override { return size_; }

private:
    void* address_;
    std::size_t size_;
};

class Win32Block final : public SharedMemoryBlock {
public:
    Win32Block(UniqueHandle mapping, DWORD access)
        : mapping_(std::move(mapping)), access_(access) {}

    std::unique_ptr<SharedMemoryView> map(std::size_t length) override {
        void* address = ::MapViewOfFile(mapping_.get(), access_, 0, 0, length);
        if (address == nullptr) {
            return nullptr;  // also the answer for a section shorter than `length`
        }
        // Owned before the check below, so that its early return also unmaps the region.
        auto view = std::make_unique<Win32View>(address, length);
        // Belt and braces: never hand out a view whose region ends before `length`.
        MEMORY_BASIC_INFORMATION region{};
        // RegionSize counts whole pages: with 4096-byte pages, a length of 100 passes on a region
        // of 4096.
        if (::VirtualQuery(address, &region, sizeof(region)) == 0 ||
            static_cast<const std::byte*>(region.BaseAddress) + region.RegionSize <
                static_cast<const std::byte*>(address) + length) {
            return nullptr;
        }
        return view;
    }

private:
    UniqueHandle mapping_;
    DWORD access_;
};

}  // namespace

std::unique_ptr<SharedMemoryBlock> Win32SharedMemory::open(std::string_view name, Access access) {
    const DWORD rights = access == Access::Read ? FILE_MAP_READ : FILE_MAP_ALL_ACCESS;
    UniqueHandle mapping(::OpenFileMappingW(rights, FALSE, AnsiToWide(name).c_str()));
    if (!mapping) {
        return nullptr;
    }
    return std::make_unique<Win32Block>(std::move(mapping), rights);
}

}  // namespace drovana
