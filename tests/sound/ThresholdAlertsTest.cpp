#include "sound/ThresholdAlerts.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/fake/FakePlatform.h"

namespace drovana {
namespace {

using Texts = std::vector<std::string>;

struct ValueCase {
    const char* name;
    std::string entry;
    std::optional<std::int32_t> value;
};

class EntryValue : public testing::TestWithParam<ValueCase> {};

TEST_P(EntryValue, IsTheWholeTextReadAsA32BitNumber) {
    EXPECT_EQ(ParseEntryValue(GetParam().entry), GetParam().value);
}

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryValue,
    testing::Values(
        ValueCase{"Plain", "60", 60}, ValueCase{"LeadingZeros", "0060", 60},
        ValueCase{"Minus", "-30", -30}, ValueCase{"Plus", "+5", 5},
        ValueCase{"LeadingSpaces", "  7", 7}, ValueCase{"Zero", "-0", 0},
        ValueCase{"Largest", "2147483647", kMax}, ValueCase{"Smallest", "-2147483648", kMin},
        ValueCase{"Empty", "", std::nullopt}, ValueCase{"Letters", "x", std::nullopt},
        ValueCase{"TrailingSpace", "60 ", std::nullopt}, ValueCase{"SignOnly", "-", std::nullopt},
        ValueCase{"SpaceAfterSign", "- 5", std::nullopt},
        ValueCase{"TwoSigns", "+-5", std::nullopt}, ValueCase{"Decimal", "6.0", std::nullopt},
        ValueCase{"AboveRange", "2147483648", std::nullopt},
        ValueCase{"BelowRange", "-2147483649", std::nullopt},
        ValueCase{"FarAboveRange", "999999999999999999999999", std::nullopt}),
    [](const auto& c) { return std::string(c.param.name); });

// One counting tick's alerts: the catalogue's files are present unless listed as missing.
struct AlertCase {
    const char* name;
    Texts tachoEntries;
    Texts drivingEntries;
    double allowedMinutes;
    double drivingTime;
    std::uint32_t gameMinute;
    float speedKmh;
    AlertMinutes before;
    Texts missingFiles;
    Texts heard;  // lines and plays, in order
    AlertMinutes after;
};

class ThresholdAlerts : public testing::TestWithParam<AlertCase> {};

TEST_P(ThresholdAlerts, SoundCataloguedMinutes) {
    const AlertCase& c = GetParam();
    fake::FakePlatform fake;
    fake.installPlugin();
    const SoundCatalogue catalogue{c.tachoEntries, c.drivingEntries};
    for (const auto& entry : c.tachoEntries) {
        fake.files.put("sound_tacho_" + entry + ".wav", "RIFF");
    }
    for (const auto& entry : c.drivingEntries) {
        fake.files.put("sound_driving_" + entry + ".wav", "RIFF");
    }
    for (const auto& missing : c.missingFiles) {
        fake.files.remove(missing);
    }
    AllowedTime allowed;
    allowed.allowed_minutes = c.allowedMinutes;
    allowed.limit_reason = "Full day DT";
    TachoAccounts accounts;
    accounts.tacho_driving_time = c.drivingTime;
    TelemetrySnapshot snapshot;
    snapshot.active = 1;
    snapshot.game_minutes = c.gameMinute;
    snapshot.speed_kmh = c.speedKmh;
    AlertMinutes alerts = c.before;
    GameMessageChannel channel(fake.sharedMemory, fake.events, fake.sleeper);

    CheckThresholdAlerts(catalogue, allowed, accounts, snapshot, alerts, channel, fake.sound,
                         fake.files);

    Texts heard;
    for (const auto& call : fake.log.calls) {
        if (call.starts_with("line ") || call.starts_with("play ")) {
            heard.push_back(call);
        }
    }
    EXPECT_EQ(heard, c.heard);
    EXPECT_EQ(alerts.last_tacho_alert_minute, c.after.last_tacho_alert_minute);
    EXPECT_EQ(alerts.last_driving_alert_minute, c.after.last_driving_alert_minute);
}

const std::string kSixtyLine = "line ATTENTION! Allowed driving time: 1:00 (Full day DT)";
const Texts kSixty = {kSixtyLine, "play sound_tacho_60.wav 0"};
const Texts kNothing = {};
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ThresholdAlerts,
    testing::Values(
        // name, tacho entries, driving entries, allowed minutes, driving time, game minute,
        // speed, remembered minutes before, files missing; then what is heard and the
        // remembered minutes after
        AlertCase{"MinutesLeftReachEntry", {"60"}, {"240"}, 60, 100, 1000, 50, {}, {},
                  kSixty, {1000, 0}},
        AlertCase{"FractionCutTowardZero", {"60"}, {}, 60.9, 0, 1000, 50, {}, {},
                  kSixty, {1000, 0}},
        AlertCase{"SameGameMinuteOnlyOnce", {"60"}, {}, 60, 0, 1000, 50, {1000, 0}, {},
                  kNothing, {1000, 0}},
        AlertCase{"OtherValue", {"60"}, {}, 59, 0, 1001, 50, {1000, 0}, {},
                  kNothing, {1000, 0}},
        AlertCase{"Standing", {"60"}, {}, 60, 0, 1000, 0.5F, {}, {},
                  kNothing, {0, 0}},
        AlertCase{"NotANumberSpeedIsStanding", {"60"}, {}, 60, 0, 1000, kNaN, {}, {},
                  kNothing, {0, 0}},
        AlertCase{"ExactlyOneKmhMoves", {"60"}, {}, 60, 0, 1000, 1.0F, {}, {},
                  kSixty, {1000, 0}},
        AlertCase{"ReversingMoves", {"60"}, {}, 60, 0, 1000, -5.0F, {}, {},
                  kSixty, {1000, 0}},
        AlertCase{"DrivingDoneSoundsWithoutLine", {"60"}, {"240"}, 61, 240.4, 1000, 50, {}, {},
                  {"play sound_driving_240.wav 0"}, {0, 1000}},
        AlertCase{"ListsRememberTheirMinutesApart", {"60"}, {"240"}, 60, 240, 1000, 50,
                  {1000, 0}, {},
                  {"play sound_driving_240.wav 0"}, {1000, 1000}},
        AlertCase{"BothListsInOrder", {"60"}, {"240"}, 60, 240, 1000, 50, {}, {},
                  {kSixtyLine, "play sound_tacho_60.wav 0", "play sound_driving_240.wav 0"},
                  {1000, 1000}},
        AlertCase{"EqualValuesOncePerMinute", {"060", "60"}, {}, 60, 0, 1000, 50, {}, {},
                  {kSixtyLine, "play sound_tacho_060.wav 0"}, {1000, 0}},
        AlertCase{"DeletedFileSilentWithoutLine", {"60"}, {}, 60, 0, 1000, 50, {},
                  {"sound_tacho_60.wav"},
                  kNothing, {0, 0}},
        AlertCase{"DeletedFileLeavesEqualEntry", {"60", "060"}, {}, 60, 0, 1000, 50, {},
                  {"sound_tacho_60.wav"},
                  {kSixtyLine, "play sound_tacho_060.wav 0"}, {1000, 0}},
        AlertCase{"NegativeEntryAfterLimitPassed", {"-30"}, {}, -30, 0, 1000, 50, {}, {},
                  {"line ATTENTION! Allowed driving time: -0:30 (Full day DT)",
                   "play sound_tacho_-30.wav 0"},
                  {1000, 0}},
        AlertCase{"MinusHalfMatchesZero", {"0"}, {}, -0.5, 0, 1000, 50, {}, {},
                  {"line ATTENTION! Allowed driving time: 0:00 (Full day DT)",
                   "play sound_tacho_0.wav 0"},
                  {1000, 0}},
        AlertCase{"GameMinuteZeroHeldBack", {"60"}, {"0"}, 60, 0, 0, 50, {}, {},
                  kNothing, {0, 0}},
        AlertCase{"EntryWithoutValueSkipped", {"x", "", "60 ", "60"}, {"abc", "240"}, 60, 240,
                  1000, 50, {}, {},
                  {kSixtyLine, "play sound_tacho_60.wav 0", "play sound_driving_240.wav 0"},
                  {1000, 1000}},
        AlertCase{"EntryPlaysUnderItsOwnText", {" 60"}, {}, 60, 0, 1000, 50, {}, {},
                  {kSixtyLine, "play sound_tacho_ 60.wav 0"}, {1000, 0}},
        AlertCase{"HugeAllowedTimeMatchesNothing", {"60"}, {}, 1e300, 0, 1000, 50, {}, {},
                  kNothing, {0, 0}}),
    [](const auto& c) { return std::string(c.param.name); });
// clang-format on

}  // namespace
}  // namespace drovana
