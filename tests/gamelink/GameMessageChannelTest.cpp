/*
 * Checks how a line of text reaches the game through a shared memory block and a pair of events,
 * using fakes for memory, events and sleeping. A line is sent by waiting, writing a two-byte
 * length and the text into the block, then setting the ready event. The tests read the block back
 * through the fixture or compare the fake's call log; installPlugin() must run first wherever a
 * line should arrive.
 */
#include "gamelink/GameMessageChannel.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"

namespace drovana {
namespace {

constexpr const char* kMessageBlock = "SCSTelemetryLogInput";
constexpr std::size_t kBlockSize = 4096;

class SendGameMessageTest : public testing::Test {
protected:
    // The lookup adds an entry when the block is absent, so a test about a missing block must not
    // call this after erasing it.
    std::vector<std::byte>& BlockBytes() { return fake.sharedMemory.blocks[kMessageBlock].bytes; }

    std::size_t WrittenLength() {
        const auto& bytes = BlockBytes();
        // The length is stored low byte first: 300 is 0x2C, 0x01, read back as 44 + 256.
        return std::to_integer<std::size_t>(bytes[0]) |
               (std::to_integer<std::size_t>(bytes[1]) << 8);
    }

    std::string WrittenText() {
        const auto& bytes = BlockBytes();
        std::string text;
        for (std::size_t i = 0; i < WrittenLength(); ++i) {
            text.push_back(static_cast<char>(std::to_integer<unsigned char>(bytes[2 + i])));
        }
        return text;
    }

    // Whether every byte of the view after the text is zero.
    bool RestOfBlockIsZero() {
        const auto& bytes = BlockBytes();
        for (std::size_t i = 2 + WrittenLength(); i < kBlockSize; ++i) {
            if (bytes[i] != std::byte{0}) {
                return false;
            }
        }
        return true;
    }

    fake::FakePlatform fake;
    // Built from members of `fake`, which must therefore stay declared before it.
    GameMessageChannel channel{fake.sharedMemory, fake.events, fake.sleeper};
};

TEST_F(SendGameMessageTest, OpensWaitsWritesSetsAndClosesInOrder) {
    fake.installPlugin();
    channel.SendGameMessage("hello");
    EXPECT_EQ(fake.log.calls, fake::GameLineCalls("hello"));
}

TEST_F(SendGameMessageTest, WithoutThePluginFiveLinesCostNoWait) {
    for (int i = 0; i < 5; ++i) {
        channel.SendGameMessage("line");
    }
    EXPECT_EQ(fake.sleeper.totalMilliseconds, 0);
    // One call per line: each attempt ends at the first event that cannot be opened, before any
    // wait or memory access.
    EXPECT_EQ(fake.log.calls.size(), 5U);
    EXPECT_EQ(fake.log.calls.front(), "open-event SCSMemoryComplete full absent");
    EXPECT_TRUE(fake.gameLines.empty());
}

TEST_F(SendGameMessageTest, AlertLineIsItsLengthThenItsBytesThenZeros) {
    fake.installPlugin();
    const std::string line = "ATTENTION! Allowed driving time: 0:45 (Full day DT)";
    ASSERT_EQ(line.size(), 51U);
    channel.SendGameMessage(line);
    EXPECT_EQ(WrittenLength(), 51U);
    EXPECT_EQ(WrittenText(), line);
    EXPECT_TRUE(RestOfBlockIsZero());
}

TEST_F(SendGameMessageTest, NonAsciiTextIsWrittenAsUtf8AndItsLengthCountsBytes) {
    fake.installPlugin();
    channel.SendGameMessage("Caf\xE9 \x80");
    // The input is Windows-1252: E9 becomes two bytes and 80, the euro sign, three, so 3 + 2 + 1 +
    // 3 = 9.
    EXPECT_EQ(WrittenLength(), 9U);
    EXPECT_EQ(WrittenText(), "Caf\xC3\xA9 \xE2\x82\xAC");
}

TEST_F(SendGameMessageTest, ShortLineAfterLongOneLeavesNoTrace) {
    fake.installPlugin();
    channel.SendGameMessage(std::string(300, 'x'));
    channel.SendGameMessage("ok");
    EXPECT_EQ(WrittenText(), "ok");
    // Bytes of the 300-character line would still be here if only the new text were written.
    EXPECT_TRUE(RestOfBlockIsZero());
    EXPECT_EQ(fake.gameLines, (std::vector<std::string>{std::string(300, 'x'), "ok"}));
}

TEST_F(SendGameMessageTest, EmptyTextZeroesTheBlockAndSetsTheEvent) {
    fake.installPlugin();
    channel.SendGameMessage("previous");
    channel.SendGameMessage("");
    EXPECT_EQ(WrittenLength(), 0U);
    EXPECT_TRUE(RestOfBlockIsZero());
    // Once for each message: an empty line is still announced to the game.
    EXPECT_EQ(fake.events.setCount["SCSMemoryReady"], 2);
}

TEST_F(SendGameMessageTest, OverlongTextIsCutOnACharacterBoundaryInsideTheView) {
    fake.installPlugin();
    // A larger block shows any byte written past the 4096 mapped ones.
    BlockBytes().assign(kBlockSize + 64, std::byte{0xAA});
    // "a" then two-byte characters: a cut at 4094 bytes would split one.
    channel.SendGameMessage("a" + std::string(3000, '\xE9'));
    // The 4096-byte view leaves 4094 for text after the length. "a" and 2046 two-byte characters
    // make 4093; one more would need 4095.
    EXPECT_EQ(WrittenLength(), 4093U);
    std::string expected = "a";
    for (int i = 0; i < 4092 / 2; ++i) {
        expected += "\xC3\xA9";
    }
    EXPECT_EQ(WrittenText(), expected);
    // Index 4095 is the view's last byte: the one left over by the cut, which must be cleared as
    // well.
    EXPECT_EQ(BlockBytes()[2 + 4093], std::byte{0});
    for (std::size_t i = kBlockSize; i < BlockBytes().size(); ++i) {
        ASSERT_EQ(BlockBytes()[i], std::byte{0xAA}) << "byte " << i;
    }
}

struct DropCase {
    const char* name;
    bool readyEvent;
    bool block;
    bool mappable;
    std::size_t blockSize = kBlockSize;
};

class SendGameMessageDrops : public SendGameMessageTest,
                             public testing::WithParamInterface<DropCase> {};

// Starts from a complete plugin and takes one piece away per case. The line must then be dropped
// without setting the event or touching the block.
TEST_P(SendGameMessageDrops, LineAfterTheWaitWhenAPieceIsMissing) {
    fake.installPlugin();
    // Exactly the block's size, so that AddressSanitizer sees a byte written past a short one.
    BlockBytes() = std::vector<std::byte>(GetParam().blockSize, std::byte{0x55});
    if (!GetParam().readyEvent) {
        fake.events.existing.erase("SCSMemoryReady");
    }
    if (!GetParam().mappable) {
        fake.sharedMemory.blocks[kMessageBlock].mappable = false;
    }
    // The erase comes last because the lookups above would put the entry back.
    if (!GetParam().block) {
        fake.sharedMemory.blocks.erase(kMessageBlock);
    }
    channel.SendGameMessage("dropped");
    // The wait has already happened, as the missing piece is only noticed afterwards.
    EXPECT_EQ(fake.sleeper.totalMilliseconds, 120);
    EXPECT_TRUE(fake.log.with("set-event").empty());
    EXPECT_TRUE(fake.gameLines.empty());
    // Without this guard the lookup would create an empty block in the case that has none.
    if (GetParam().block) {
        EXPECT_EQ(BlockBytes(), std::vector<std::byte>(GetParam().blockSize, std::byte{0x55}));
    }
}

const DropCase kSendGameMessageDropsCases[] = {
    {.name = "NoReadyEvent", .readyEvent = false, .block = true, .mappable = true},
    {.name = "NoBlock", .readyEvent = true, .block = false, .mappable = true},
    {.name = "UnmappableView", .readyEvent = true, .block = true, .mappable = false},
    {.name = "ShortBlock", .readyEvent = true, .block = true, .mappable = true, .blockSize = 4095},
};

INSTANTIATE_TEST_SUITE_P(Cases, SendGameMessageDrops, testing::ValuesIn(kSendGameMessageDropsCases),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace drovana
