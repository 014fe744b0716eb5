#include "platform/linux/PosixSharedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/linux/PosixNames.h"
#include "platform/linux/UniqueFd.h"

namespace drovana {
namespace {

// The object's size now; -1 when it cannot be learnt.
off_t CurrentSize(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? info.st_size : -1;
}

// Moves `size` bytes from offset 0 in as many calls of `step(done)` as it takes (each returns
// what pread/pwrite return); false when a call fails or the object ends first.
template <typename Step>
bool TransferFromStart(std::size_t size, Step step) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t moved = step(done);
        if (moved < 0 && errno == EINTR) {
            continue;
        }
        if (moved <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(moved);
    }
    return true;
}

bool ReadFromStart(int fd, std::vector<std::byte>& bytes) {
    return TransferFromStart(bytes.size(), [&](std::size_t done) {
        return ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    });
}

void WriteFromStart(int fd, const std::vector<std::byte>& bytes) {
    TransferFromStart(bytes.size(), [&](std::size_t done) {
        return ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    });
}

// A copy of the block's first bytes, read and written with pread/pwrite: a mapping would raise
// SIGBUS if the owner shrank the object while it is read. A writable view writes its bytes back
// when destroyed, unless the object has become too short for them.
class PosixView final : public SharedMemoryView {
public:
    PosixView(std::vector<std::byte> bytes, UniqueFd writeBack)
        : bytes_(std::move(bytes)), writeBack_(std::move(writeBack)) {}
    ~PosixView() override {
        if (writeBack_ && CurrentSize(writeBack_.get()) >= static_cast<off_t>(bytes_.size())) {
            WriteFromStart(writeBack_.get(), bytes_);
        }
    }
    std::byte* data() override { return bytes_.data(); }
    std::size_t size() const override { return bytes_.size(); }

private:
    std::vector<std::byte> bytes_;
    UniqueFd writeBack_;
};

class PosixBlock final : public SharedMemoryBlock {
public:
    PosixBlock(UniqueFd fd, SharedMemory::Access access) : fd_(std::move(fd)), access_(access) {}

    std::unique_ptr<SharedMemoryView> map(std::size_t length) override {
        if (length == 0 || CurrentSize(fd_.get()) < static_cast<off_t>(length)) {
            return nullptr;
        }
        std::vector<std::byte> bytes(length);
        if (!ReadFromStart(fd_.get(), bytes)) {
            return nullptr;
        }
        UniqueFd writeBack;
        if (access_ == SharedMemory::Access::ReadWrite) {
            writeBack.reset(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
            if (!writeBack) {
                return nullptr;
            }
        }
        return std::make_unique<PosixView>(std::move(bytes), std::move(writeBack));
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
    // Non-blocking: a FIFO planted at the name must not hold up the open; it is refused below.
    const int flags = (access == Access::Read ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK;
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
