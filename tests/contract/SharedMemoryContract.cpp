#include "SharedMemoryContract.h"

namespace drovana::contract {
namespace {

using Access = SharedMemory::Access;

TEST_P(SharedMemoryContract, MissingOrUnnamableBlockIsAbsent) {
    for (const std::string& name : {harness().uniqueName("DrovanaMissing"), std::string(),
                                    std::string("a/b"), std::string("../etc")}) {
        EXPECT_EQ(harness().memory().open(name, Access::Read), nullptr) << name;
        EXPECT_EQ(harness().memory().open(name, Access::ReadWrite), nullptr) << name;
    }
}

TEST_P(SharedMemoryContract, MapsOnlyWhenTheBlockHoldsTheLength) {
    struct Case {
        std::size_t blockSize;
        bool mappable;
    };
    const Case cases[] = {{.blockSize = 50, .mappable = false},
                          {.blockSize = 97, .mappable = false},
                          {.blockSize = 98, .mappable = true},
                          {.blockSize = 4096, .mappable = true}};
    for (const Case& c : cases) {
        const std::string name = harness().uniqueName("DrovanaSize");
        auto owner = harness().create(name, c.blockSize);
        ASSERT_NE(owner, nullptr) << "size " << c.blockSize;
        auto block = harness().memory().open(name, Access::Read);
        ASSERT_NE(block, nullptr) << "a short block is still present, size " << c.blockSize;
        auto view = block->map(98);
        EXPECT_EQ(view != nullptr, c.mappable) << "size " << c.blockSize;
        if (view) {
            EXPECT_EQ(view->size(), 98U);
            EXPECT_EQ(std::to_integer<int>(view->data()[97]), 0);
        }
    }
}

TEST_P(SharedMemoryContract, ViewsShareTheOwnersBytesBothWays) {
    const std::string name = harness().uniqueName("DrovanaShare");
    auto owner = harness().create(name, 4096);
    ASSERT_NE(owner, nullptr);
    auto reader = harness().memory().open(name, Access::Read);
    auto writer = harness().memory().open(name, Access::ReadWrite);
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);
    auto readView = reader->map(98);
    auto writeView = writer->map(4096);
    ASSERT_NE(readView, nullptr);
    ASSERT_NE(writeView, nullptr);

    owner->data()[41] = std::byte{0x88};
    EXPECT_EQ(readView->data()[41], std::byte{0x88});
    writeView->data()[4095] = std::byte{0x7F};
    EXPECT_EQ(owner->data()[4095], std::byte{0x7F});

    // The views stay valid after their block handles are closed.
    reader.reset();
    owner->data()[0] = std::byte{1};
    EXPECT_EQ(readView->data()[0], std::byte{1});
}

}  // namespace
}  // namespace drovana::contract
