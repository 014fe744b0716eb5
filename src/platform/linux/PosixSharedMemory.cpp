#include "platform/linux/PosixSharedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include "platform/linux/PosixNames.h"
#include "platform/linux/UniqueFd.h"

namespace drovana {
namespace {

class PosixView final : public SharedMemoryView {
public:
    PosixView(void* address, std::size_t length) : address_(address), length_(length) {}
    ~PosixView() override { ::munmap(address_, length_); }
    std::byte* data() override { return static_cast<std::byte*>(address_); }
    std::size_t size() const override { return length_; }

private:
    void* address_;
    std::size_t length_;
};

class PosixBlock final : public SharedMemoryBlock {
public:
    PosixBlock(UniqueFd fd, SharedMemory::Access access) : fd_(std::move(fd)), access_(access) {}

    std::unique_ptr<SharedMemoryView> map(std::size_t length) override {
        // The size is checked at every map: a page wholly past the object's end raises SIGBUS
        // when touched, and the owner may have resized the object since it was opened.
        struct stat info {};
        if (length == 0 || ::fstat(fd_.get(), &info) != 0 || info.st_size < 0 ||
            static_cast<std::size_t>(info.st_size) < length) {
            return nullptr;
        }
        const int protection =
            access_ == SharedMemory::Access::Read ? PROT_READ : PROT_READ | PROT_WRITE;
        void* address = ::mmap(nullptr, length, protection, MAP_SHARED, fd_.get(), 0);
        if (address == MAP_FAILED) {
            return nullptr;
        }
        return std::make_unique<PosixView>(address, length);
    }

private:
    UniqueFd fd_;
    SharedMemory::Access access_;
};

}  // namespace

std::unique_ptr<SharedMemoryBlock> PosixSharedMemory::open(std::string_view name, Access access) {
    const auto posixName = PosixObjectName(name);
    if (!posixName) {
        return nullptr;
    }
    const int flags = (access == Access::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC;
    UniqueFd fd(::shm_open(posixName->c_str(), flags, 0));
    if (!fd) {
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || !OwnedByThisUser(info.st_uid)) {
        return nullptr;
    }
    return std::make_unique<PosixBlock>(std::move(fd), access);
}

}  // namespace drovana
