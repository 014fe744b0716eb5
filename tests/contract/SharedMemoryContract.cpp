/*
 * Checks how the adapter opens and maps blocks that the other side made. The harness creates a
 * block and keeps the owner's view, the adapter opens it by name and maps a length, and bytes are
 * then compared across the two sides.
 */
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
    // The length asked for below is 98, so 97 and 98 sit on either side of the limit: one byte
    // short must be refused, an exact fit accepted.
    const Case cases[] = {{.blockSize = 50, .mappable = false},
                          {.blockSize = 97, .mappable = false},
                          {.blockSize = 98, .mappable = true},
                          {.blockSize = 4096, .mappable = true}};
    for (const Case& c : cases) {
        // A new name for each size keeps a block from meeting one of another size.
        const std::string name = harness().uniqueName("DrovanaSize");
        auto owner = harness().create(name, c.blockSize);
        ASSERT_NE(owner, nullptr) << "size " << c.blockSize;
        auto block = harness().memory().open(name, Access::Read);
        ASSERT_NE(block, nullptr) << "a short block is still present, size " << c.blockSize;
        // Opening and mapping fail separately: a block that is too short still opens, and map is
        // what returns nullptr.
        auto view = block->map(98);
        EXPECT_EQ(view != nullptr, c.mappable) << "size " << c.blockSize;
        if (view) {
            EXPECT_EQ(view->size(), 98U);
            // Index 97 is the last byte of the view, and it reads 0 because the block was created
            // zero-filled.
            EXPECT_EQ(std::to_integer<int>(view->data()[97]), 0);
        }
    }
}

// A view holds the bytes as they were when it was made (a mapping may show later ones too);
// what is written through it is in the block once it is released, also after its handle closed.
TEST_P(SharedMemoryContract, ViewsReadTheOwnersBytesAndWriteThemBackWhenReleased) {
    const std::string name = harness().uniqueName("DrovanaShare");
    auto owner = harness().create(name, 4096);
    ASSERT_NE(owner, nullptr);
    auto reader = harness().memory().open(name, Access::Read);
    auto writer = harness().memory().open(name, Access::ReadWrite);
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);

    // Written before the view is made, since a view need not show what the owner writes later.
    owner->data()[41] = std::byte{0x88};
    auto readView = reader->map(98);
    ASSERT_NE(readView, nullptr);
    EXPECT_EQ(readView->data()[41], std::byte{0x88});

    auto writeView = writer->map(4096);
    ASSERT_NE(writeView, nullptr);
    // Closing the handle first shows that a view stays usable without the block object it came
    // from.
    writer.reset();
    writeView->data()[4095] = std::byte{0x7F};
    // The view has to be released before the owner looks, as its writes are due in the block only
    // then.
    writeView.reset();
    EXPECT_EQ(owner->data()[4095], std::byte{0x7F});
    EXPECT_EQ(owner->data()[41], std::byte{0x88}) << "bytes not written stay the owner's";
}

}  // namespace
}  // namespace drovana::contract
