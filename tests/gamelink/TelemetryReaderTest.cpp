/*
 * Checks how ReadTelemetry turns a shared memory block into a TelemetrySnapshot and what it leaves
 * alone when the block cannot be read. The fake platform supplies the block and logs each call, so
 * the tests can compare both the decoded values and the exact order of open, sleep, map, unmap and
 * close. The table covers the conversion of single values; the fixture starts from one good read
 * and then makes the block vanish, refuse mapping, shrink or come back.
 */
#include "gamelink/TelemetryReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/fake/FakePlatform.h"

namespace drovana {
namespace {

// The key of the block in the fake's shared memory, for tests that change the block after
// setTelemetry has made it.
constexpr const char* kBlock = "SCSTelemetryExample";

struct DecodeCase {
    const char* name;
    std::uint8_t flag;
    std::uint32_t clock;
    float speedMs;
    float limitMs;
    std::uint8_t active;
    // The expected speeds are the inputs in m/s times 3.6: -2.5 gives -9 and 25 gives 90.
    float speedKmh;
    float limitKmh;
};

class TelemetryDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(TelemetryDecode, CopiesTheFourFields) {
    const DecodeCase& c = GetParam();
    fake::FakePlatform fake;
    fake.setTelemetry({.flag = c.flag, .clock = c.clock, .speed = c.speedMs, .limit = c.limitMs});
    TelemetrySnapshot snapshot;
    // An ASSERT, because the snapshot's fields say nothing about decoding when the read itself
    // reports false.
    ASSERT_TRUE(ReadTelemetry(fake.sharedMemory, fake.sleeper, snapshot));
    EXPECT_EQ(snapshot.active, c.active);
    EXPECT_EQ(snapshot.game_minutes, c.clock);
    EXPECT_FLOAT_EQ(snapshot.speed_kmh, c.speedKmh);
    EXPECT_FLOAT_EQ(snapshot.speed_limit_kmh, c.limitKmh);
}

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The flag is passed on as the raw byte, so 0xA5 stays 0xA5 and does not become 1. The two large
// clocks would turn negative in a signed 32-bit integer. The largest float times 3.6 overflows and
// is expected as infinity, not clamped.
const DecodeCase kTelemetryDecodeCases[] = {
    {.name = "AnyNonzeroFlagIsActive",
     .flag = 0xA5,
     .clock = 1000,
     .speedMs = 0.0F,
     .limitMs = 0.0F,
     .active = 0xA5,
     .speedKmh = 0.0F,
     .limitKmh = 0.0F},
    {.name = "ZeroFlagIsInactive",
     .flag = 0,
     .clock = 1000,
     .speedMs = 0.0F,
     .limitMs = 0.0F,
     .active = 0,
     .speedKmh = 0.0F,
     .limitKmh = 0.0F},
    {.name = "ClockAtTwoToTheThirtyFirstStaysPositive",
     .flag = 1,
     .clock = 2147483648U,
     .speedMs = 0.0F,
     .limitMs = 0.0F,
     .active = 1,
     .speedKmh = 0.0F,
     .limitKmh = 0.0F},
    {.name = "LargestClock",
     .flag = 1,
     .clock = 4294967295U,
     .speedMs = 0.0F,
     .limitMs = 0.0F,
     .active = 1,
     .speedKmh = 0.0F,
     .limitKmh = 0.0F},
    {.name = "NegativeSpeedKeepsItsSign",
     .flag = 1,
     .clock = 5,
     .speedMs = -2.5F,
     .limitMs = 25.0F,
     .active = 1,
     .speedKmh = -9.0F,
     .limitKmh = 90.0F},
    {.name = "HugeSpeedBecomesInfinity",
     .flag = 1,
     .clock = 5,
     .speedMs = std::numeric_limits<float>::max(),
     .limitMs = 0.0F,
     .active = 1,
     .speedKmh = kInfinity,
     .limitKmh = 0.0F},
};

INSTANTIATE_TEST_SUITE_P(Cases, TelemetryDecode, testing::ValuesIn(kTelemetryDecodeCases),
                         [](const auto& c) { return std::string(c.param.name); });

// The wait comes between opening and mapping, and both the mapping and the block are released in
// reverse order. The map entry's 98 is the length asked for.
TEST(ReadTelemetry, OpensWaitsMapsThenUnmapsAndCloses) {
    fake::FakePlatform fake;
    fake.setTelemetry({.flag = 1, .clock = 1, .speed = 0.0F, .limit = 0.0F});
    TelemetrySnapshot snapshot;
    ReadTelemetry(fake.sharedMemory, fake.sleeper, snapshot);
    const std::vector<std::string> expected = {
        "open-block SCSTelemetryExample r", "sleep 120", "map SCSTelemetryExample 98",
        "unmap SCSTelemetryExample", "close-block SCSTelemetryExample"};
    EXPECT_EQ(fake.log.calls, expected);
}

class ReadTelemetryAfterAGoodRead : public testing::Test {
protected:
    ReadTelemetryAfterAGoodRead() {
        fake.setTelemetry({.flag = 1, .clock = 700, .speed = 10.0F, .limit = 25.0F});
        ReadTelemetry(fake.sharedMemory, fake.sleeper, snapshot);
        // Drops the calls of the first read, so that each test compares only the calls of its own
        // read.
        fake.log.calls.clear();
    }

    // The values of the constructor's read: 10 m/s is 36 km/h and 25 m/s is 90 km/h.
    void ExpectFirstValues() const {
        EXPECT_EQ(snapshot.active, 1);
        EXPECT_EQ(snapshot.game_minutes, 700U);
        EXPECT_FLOAT_EQ(snapshot.speed_kmh, 36.0F);
        EXPECT_FLOAT_EQ(snapshot.speed_limit_kmh, 90.0F);
    }

    fake::FakePlatform fake;
    TelemetrySnapshot snapshot;
};

TEST_F(ReadTelemetryAfterAGoodRead, MissingBlockWaitsReportsFalseAndKeepsValues) {
    fake.removeTelemetry();
    EXPECT_FALSE(ReadTelemetry(fake.sharedMemory, fake.sleeper, snapshot));
    // The wait happens even without a block, and nothing is mapped or closed since nothing was
    // opened.
    const std::vector<std::string> expected = {"open-block SCSTelemetryExample r absent",
                                               "sleep 120"};
    EXPECT_EQ(fake.log.calls, expected);
    ExpectFirstValues();
}

TEST_F(ReadTelemetryAfterAGoodRead, UnmappableBlockCountsAsFoundAndKeepsValues) {
    // Every field differs from the first read, so a single value copied from this block would fail
    // ExpectFirstValues.
    fake.setTelemetry({.flag = 0, .clock = 900, .speed = 1.0F, .limit = 1.0F});
    fake.sharedMemory.blocks[kBlock].mappable = false;
    EXPECT_TRUE(ReadTelemetry(fake.sharedMemory, fake.sleeper, snapshot));
    ExpectFirstValues();
    // An opened block must be closed even when mapping it fails.
    EXPECT_EQ(fake.log.calls.back(), "close-block SCSTelemetryExample");
}

TEST_F(ReadTelemetryAfterAGoodRead, ShortBlockCountsAsFoundAndKeepsValues) {
    // One byte less than the 98 that ReadTelemetry maps. The result is still true: it tells that
    // the block exists, not that the snapshot is new.
    fake.sharedMemory.blocks[kBlock].bytes.resize(97);
    EXPECT_TRUE(ReadTelemetry(fake.sharedMemory, fake.sleeper, snapshot));
    ExpectFirstValues();
}

TEST_F(ReadTelemetryAfterAGoodRead, BlockThatComesBackReplacesAllFourFields) {
    fake.removeTelemetry();
    // A read without the block comes first, to show that a miss does not stop a later read from
    // taking the new values.
    ReadTelemetry(fake.sharedMemory, fake.sleeper, snapshot);
    fake.setTelemetry({.flag = 0, .clock = 1234, .speed = -5.0F, .limit = 0.0F});
    EXPECT_TRUE(ReadTelemetry(fake.sharedMemory, fake.sleeper, snapshot));
    EXPECT_EQ(snapshot.active, 0);
    EXPECT_EQ(snapshot.game_minutes, 1234U);
    EXPECT_FLOAT_EQ(snapshot.speed_kmh, -18.0F);
    EXPECT_FLOAT_EQ(snapshot.speed_limit_kmh, 0.0F);
}

TEST(ReadTelemetry, NotANumberSpeedStaysNotANumber) {
    fake::FakePlatform fake;
    fake.setTelemetry(
        {.flag = 1, .clock = 1, .speed = std::numeric_limits<float>::quiet_NaN(), .limit = 0.0F});
    TelemetrySnapshot snapshot;
    ReadTelemetry(fake.sharedMemory, fake.sleeper, snapshot);
    // NaN compares unequal even to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(snapshot.speed_kmh));
}

}  // namespace
}  // namespace drovana
