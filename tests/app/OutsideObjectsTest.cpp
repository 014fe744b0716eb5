/*
 * Checks that a timer tick copes with a damaged link to the game, both when telemetry comes in and
 * when alert lines go out. The fixture takes a Tachograph on fake ports through one good tick,
 * which sets the minute that later ticks count from. A test then harms the shared memory or the
 * events, ticks again and compares labels, accounts and the remembered minute.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/Tachograph.h"
#include "platform/fake/FakePlatform.h"
#include "tacho/TimeFormat.h"

namespace drovana {
namespace {

using fake::KmhToPluginMs;

constexpr const char* kTelemetryBlock = "SCSTelemetryExample";
constexpr std::uint32_t kFirstMinute = 5000;

// Ticks over a game link whose objects are short, empty, rewritten or missing. The first tick
// reads a good block at kFirstMinute, driving at 80 km/h.
class OutsideObjectsTest : public testing::Test {
protected:
    OutsideObjectsTest() {
        fake.files.put("sound_tacho_59.wav", "RIFF");
        // Must be in place before FormCreate loads it. The first tick books nothing, so the
        // driving account is still 480 when a test body starts.
        fake.files.put("config.cfg", "tacho_driving_time=480\r\ntacho_newshift_time=1\r\n");
        // EXPECT and not ASSERT, since the fatal form cannot be used in a constructor.
        EXPECT_EQ(tacho.FormCreate(), Tachograph::StartResult::Started);
        fake.showGameWindow();
        fake.installPlugin();
        Drive(kFirstMinute);
        tacho.Timer2Timer();
    }

    void Drive(std::uint32_t minute) {
        fake.setTelemetry({.flag = 1,
                           .clock = minute,
                           .speed = KmhToPluginMs(80.0),
                           .limit = KmhToPluginMs(90.0)});
    }

    std::vector<std::byte>& TelemetryBytes() {
        return fake.sharedMemory.blocks[kTelemetryBlock].bytes;
    }

    // The remembered minute is checked along with the labels because the next tick books the
    // difference from it.
    void ExpectTickEndedAt(std::uint32_t minute) const {
        EXPECT_FALSE(tacho.label14Visible());
        EXPECT_EQ(tacho.snapshot().game_minutes, minute);
        EXPECT_EQ(tacho.runtime().prev_game_minutes, minute);
        EXPECT_EQ(tacho.label7(),
                  std::string(kGameTimePrefix) + FormatGameTime(static_cast<std::int32_t>(minute)));
        EXPECT_EQ(tacho.problem(), "");
    }

    // Declared before tacho, which is built from its ports and so must be destroyed first.
    fake::FakePlatform fake;
    Tachograph tacho{fake.ports()};
};

class ShortTelemetryBlock : public OutsideObjectsTest,
                            public testing::WithParamInterface<std::size_t> {};

TEST_P(ShortTelemetryBlock, CountsAsPresentKeepsTheLastValuesAndBooksNothing) {
    // Minute 5030 must not get through. Cut to 50 bytes, the block still holds the clock (bytes 41
    // to 44) and the speed (45 to 48), yet nothing of it is used.
    Drive(kFirstMinute + 30);
    TelemetryBytes().resize(GetParam());
    tacho.Timer2Timer();
    ExpectTickEndedAt(kFirstMinute);
    EXPECT_EQ(tacho.accounts().tacho_driving_time, 480.0);
    EXPECT_FLOAT_EQ(tacho.snapshot().speed_kmh, 80.0F);

    // The remembered minute is still 5000, so 5001 books one minute and 480 becomes 481.
    Drive(kFirstMinute + 1);
    tacho.Timer2Timer();
    ExpectTickEndedAt(kFirstMinute + 1);
    EXPECT_EQ(tacho.accounts().tacho_driving_time, 481.0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShortTelemetryBlock, testing::Values(0U, 50U),
                         [](const auto& p) { return std::to_string(p.param) + "Bytes"; });

TEST_F(OutsideObjectsTest, BlockRewrittenWhileReadGivesEachTickTheBytesOfItsMap) {
    int maps = 0;
    // The hook refers to the local count, so the ticks that map the block must stay inside this
    // test.
    fake.sharedMemory.blocks[kTelemetryBlock].onMap = [&maps](std::vector<std::byte>& bytes) {
        ++maps;
        bytes.assign(98, std::byte{0});
        bytes[0] = std::byte{1};
        const std::uint32_t minute = kFirstMinute + static_cast<std::uint32_t>(maps);
        std::memcpy(bytes.data() + 41, &minute, sizeof minute);
        const float speed = KmhToPluginMs(80.0);
        std::memcpy(bytes.data() + 45, &speed, sizeof speed);
        if (maps == 2) {
            bytes.resize(50);  // cut while the system maps it
        }
    };
    // The second map holds 5002 but is cut short, so 5001 stays. The third tick then books two
    // minutes: 480 + 1 + 0 + 2 = 483.
    const std::vector<std::uint32_t> seen = {kFirstMinute + 1, kFirstMinute + 1, kFirstMinute + 3};
    for (std::uint32_t minute : seen) {
        tacho.Timer2Timer();
        ExpectTickEndedAt(minute);
    }
    EXPECT_EQ(tacho.accounts().tacho_driving_time, 483.0);
}

struct MessageFault {
    const char* name;
    bool completeEvent;
    bool readyEvent;
    std::int64_t waitMilliseconds;  // of the whole tick
};

class MessageFaults : public OutsideObjectsTest,
                      public testing::WithParamInterface<MessageFault> {};

TEST_P(MessageFaults, DropTheAlertLineButTheSoundAndTheRestOfTheTickGoOn) {
    if (!GetParam().completeEvent) {
        fake.events.existing.erase("SCSMemoryComplete");
    }
    if (!GetParam().readyEvent) {
        fake.events.existing.erase("SCSMemoryReady");
    }
    // The fixture has already ticked once; clearing its traces leaves those of one tick.
    fake.sleeper.totalMilliseconds = 0;
    fake.sound.played.clear();
    fake.log.calls.clear();
    const std::int32_t counter = tacho.saveCounter();

    Drive(kFirstMinute + 1);  // 59 minutes of the full day left
    tacho.Timer2Timer();

    EXPECT_EQ(fake.sound.played, std::vector<std::string>{"sound_tacho_59.wav 0"});
    EXPECT_TRUE(fake.gameLines.empty());
    EXPECT_TRUE(fake.log.with("set-event").empty());
    EXPECT_EQ(fake.sleeper.totalMilliseconds, GetParam().waitMilliseconds);
    EXPECT_EQ(tacho.saveCounter(), counter + 1);
    ExpectTickEndedAt(kFirstMinute + 1);
}

// Reading telemetry takes 120 ms of waiting. Without SCSMemoryComplete the line is given up with
// no further wait; when just SCSMemoryReady is absent, another 120 ms have passed, which makes
// 240.
const MessageFault kMessageFaultCases[] = {
    {.name = "NoSemaphores", .completeEvent = false, .readyEvent = false, .waitMilliseconds = 120},
    {.name = "NoCompleteSemaphore",
     .completeEvent = false,
     .readyEvent = true,
     .waitMilliseconds = 120},
    {.name = "NoReadySemaphore",
     .completeEvent = true,
     .readyEvent = false,
     .waitMilliseconds = 240},
};

INSTANTIATE_TEST_SUITE_P(Cases, MessageFaults, testing::ValuesIn(kMessageFaultCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace drovana
