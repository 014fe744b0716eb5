#include "platform/linux/PosixSharedMemory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "SimObjects.h"
#include "TestSupport.h"

namespace drovana {
namespace {

using sim::CreatedSharedMemory;
using testing::UniqueName;

constexpr uid_t kNobody = 65534;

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
    ASSERT_EQ(::truncate(("/dev/shm/" + name).c_str(), 50), 0);
    EXPECT_EQ(block->map(98), nullptr);
}

TEST(PosixSharedMemory, BlockOfAnotherUserIsAbsent) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give an object to another user";
    }
    const std::string name = UniqueName("DrovanaForeign");
    auto owner = MakeBlock(name, 98);
    ASSERT_EQ(::chown(("/dev/shm/" + name).c_str(), kNobody, kNobody), 0);
    PosixSharedMemory memory;
    EXPECT_EQ(memory.open(name, SharedMemory::Access::Read), nullptr);
    EXPECT_EQ(memory.open(name, SharedMemory::Access::ReadWrite), nullptr);
}

}  // namespace
}  // namespace drovana
