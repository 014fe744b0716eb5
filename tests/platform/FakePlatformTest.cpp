#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

namespace drovana::fake {
namespace {

TEST(FakePlatform, RecordsBlockAccessInOrderAndRefusesShortMaps) {
    FakePlatform fake;
    fake.setTelemetry({.flag = 1, .clock = 100, .speed = 0.0F, .limit = 0.0F});
    {
        auto block = fake.sharedMemory.open("SCSTelemetryExample", SharedMemory::Access::Read);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->map(99), nullptr);
        auto view = block->map(98);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->size(), 98U);
    }
    EXPECT_EQ(fake.sharedMemory.open("Other", SharedMemory::Access::Read), nullptr);
    const std::vector<std::string> expected = {
        "open-block SCSTelemetryExample r", "map SCSTelemetryExample 99 failed",
        "map SCSTelemetryExample 98",       "unmap SCSTelemetryExample",
        "close-block SCSTelemetryExample",  "open-block Other r absent",
    };
    EXPECT_EQ(fake.log.calls, expected);
}

// The written bytes reach the block when the view is released, not before.
TEST(FakePlatform, PluginTakesTheLineWrittenBeforeTheReadyEvent) {
    FakePlatform fake;
    fake.installPlugin();
    auto block = fake.sharedMemory.open("SCSTelemetryLogInput", SharedMemory::Access::ReadWrite);
    auto view = block->map(4096);
    // Byte 0 holds the length 2 and the text begins at byte 2.
    view->data()[0] = std::byte{2};
    view->data()[2] = std::byte{'h'};
    view->data()[3] = std::byte{'i'};
    auto ready = fake.events.open("SCSMemoryReady", NamedEvents::Access::ModifyState);
    ready->set();
    // The view is still held, so this first signal delivers an empty line; "hi" follows only after
    // the reset.
    EXPECT_EQ(fake.gameLines, std::vector<std::string>{""});
    view.reset();
    ready->set();
    EXPECT_EQ(fake.gameLines, (std::vector<std::string>{"", "hi"}));
}

TEST(FakePlatform, FilesAreFoundWithoutRegardToCaseAndWritesCanFail) {
    FakePlatform fake;
    fake.files.put("SOUND_TACHO_45.WAV", "x");
    EXPECT_TRUE(fake.files.fileExists("sound_tacho_45.wav"));
    EXPECT_EQ(fake.files.listFiles("sound_tacho_*.wav"),
              std::vector<std::string>{"SOUND_TACHO_45.WAV"});
    std::string error;
    fake.files.failWrites = true;
    EXPECT_FALSE(fake.files.writeFile("config.cfg", "a", error));
    EXPECT_FALSE(error.empty());
    // A refused write must leave no entry behind, not even an empty one.
    EXPECT_EQ(fake.files.find("config.cfg"), nullptr);
}

}  // namespace
}  // namespace drovana::fake
