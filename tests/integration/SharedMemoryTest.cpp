/*
 * Checks the shared-memory adapter against real objects under /dev/shm. CreatedSharedMemory makes
 * and owns an object, the adapter opens it by name, and the test then changes it from outside: too
 * small, truncated, replaced by a FIFO or folder, or given to another user. open() decides whether
 * a usable object is present, while map() decides whether enough bytes are there, so a null from
 * one means something else than a null from the other.
 */
#include "platform/linux/PosixSharedMemory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "SimObjects.h"
#include "TestSupport.h"

namespace drovana {
namespace {

using sim::CreatedSharedMemory;
using testing::UniqueName;

constexpr uid_t kNobody = 65534;

// A failure is recorded with EXPECT and null is returned, because gtest's ASSERT macros work only
// in functions that return void.
std::unique_ptr<CreatedSharedMemory> MakeBlock(const std::string& name, std::size_t size) {
    std::string error;
    auto block = CreatedSharedMemory::Create(name, size, false, error);
    EXPECT_NE(block, nullptr) << error;
    return block;
}

// The rest of the shared-memory contract runs in LinuxContractTest.cpp; here what only Linux has.
TEST(PosixSharedMemory, EmptyBlockIsPresentButNotMapped) {
    // 0 bytes would raise SIGBUS when touched.
    const std::string name = UniqueName("DrovanaSize");
    auto owner = MakeBlock(name, 0);
    PosixSharedMemory memory;
    auto block = memory.open(name, SharedMemory::Access::Read);
    ASSERT_NE(block, nullptr) << "a short block is still present";
    EXPECT_EQ(block->map(98), nullptr);
}

TEST(PosixSharedMemory, BlockShrunkAfterOpeningIsNotMapped) {
    const std::string name = UniqueName("DrovanaShrink");
    auto owner = MakeBlock(name, 98);
    PosixSharedMemory memory;
    auto block = memory.open(name, SharedMemory::Access::Read);
    ASSERT_NE(block, nullptr);
    // The shrink falls between open() and map(), so the 98 bytes seen at opening no longer count:
    // map() has to look at the size again and find 50.
    ASSERT_EQ(::truncate(("/dev/shm/" + name).c_str(), 50), 0);
    EXPECT_EQ(block->map(98), nullptr);
}

// A faulty owner that truncates the object while it is read must not end the program (a
// mapping would raise SIGBUS here).
TEST(PosixSharedMemory, BlockTruncatedWhileViewedNeverFaults) {
    for (const auto access : {SharedMemory::Access::Read, SharedMemory::Access::ReadWrite}) {
        const std::string name = UniqueName("DrovanaTruncated");
        auto owner = MakeBlock(name, 4096);
        std::vector<std::byte> bytes(4096);
        // A non-zero mark near the end, so that zeros read in its place would be noticed.
        bytes[4000] = std::byte{9};
        owner->write(bytes.data(), bytes.size());
        PosixSharedMemory memory;
        auto block = memory.open(name, access);
        ASSERT_NE(block, nullptr);
        auto view = block->map(4096);
        ASSERT_NE(view, nullptr);
        const std::string path = "/dev/shm/" + name;
        ASSERT_EQ(::truncate(path.c_str(), 0), 0);

        // The view is a copy taken by map(), so it still holds 9 although the object now has 0
        // bytes.
        EXPECT_EQ(view->data()[4000], std::byte{9}) << "the bytes read before the truncation";
        if (access == SharedMemory::Access::ReadWrite) {
            std::memset(view->data(), 1, view->size());
        }
        // Releasing a ReadWrite view is what writes it back, so the size is read only afterwards;
        // a write-back of the 4096 bytes would have made the file grow again.
        view.reset();
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_size, 0) << "a shrunk block is not written back into";
    }
}

TEST(PosixSharedMemory, NonRegularObjectAtTheNameIsAbsentWithoutBlocking) {
    const std::string name = UniqueName("DrovanaFifo");
    const testing::PlantedFifo fifo("/dev/shm/" + name);
    PosixSharedMemory memory;
    for (const auto access : {SharedMemory::Access::Read, SharedMemory::Access::ReadWrite}) {
        std::unique_ptr<SharedMemoryBlock> block;
        // Opening a FIFO normally waits for the other end, so a plain open for reading would hang
        // here.
        EXPECT_TRUE(fifo.ReturnsWithoutAWriter([&] { block = memory.open(name, access); }));
        EXPECT_EQ(block, nullptr);
    }
    const std::string folder = UniqueName("DrovanaFolder");
    ASSERT_EQ(::mkdir(("/dev/shm/" + folder).c_str(), 0700), 0);
    // Linux lets a folder be opened for reading, so a successful open is not enough and the
    // object's type has to be checked too.
    EXPECT_EQ(memory.open(folder, SharedMemory::Access::Read), nullptr);
    ::rmdir(("/dev/shm/" + folder).c_str());
}

TEST(PosixSharedMemory, BlockOfAnotherUserIsAbsent) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give an object to another user";
    }
    const std::string name = UniqueName("DrovanaForeign");
    auto owner = MakeBlock(name, 98);
    ASSERT_EQ(::chown(("/dev/shm/" + name).c_str(), kNobody, kNobody), 0);
    PosixSharedMemory memory;
    // Root may open the file whatever its owner and mode, so null here comes from a check of the
    // owner and not from a refused permission.
    EXPECT_EQ(memory.open(name, SharedMemory::Access::Read), nullptr);
    EXPECT_EQ(memory.open(name, SharedMemory::Access::ReadWrite), nullptr);
}

}  // namespace
}  // namespace drovana
