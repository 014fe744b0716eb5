/*
 * Pins how a sound catalogue entry is read as a number, and what one tick of CheckThresholdAlerts
 * writes, plays and remembers. Each alert case builds its own fake platform, puts a file for every
 * entry, runs the check once and compares the lines and plays in order. Nothing carries over
 * between cases: an earlier tick is stood in for by the remembered minutes a case starts with.
 */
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
    // The optional keeps "no number" apart from zero: "-0" must give 0, while "-" must give
    // nullopt.
    EXPECT_EQ(ParseEntryValue(GetParam().entry), GetParam().value);
}

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Leading spaces and one sign are accepted, but after that the digits must run to the end of the
// text, so "60 " and "6.0" give nothing. Values outside 32 bits are refused, not clamped:
// 2147483647 is read and 2147483648 is not.
const ValueCase kEntryValueCases[] = {
    {.name = "Plain", .entry = "60", .value = 60},
    {.name = "LeadingZeros", .entry = "0060", .value = 60},
    {.name = "Minus", .entry = "-30", .value = -30},
    {.name = "Plus", .entry = "+5", .value = 5},
    {.name = "LeadingSpaces", .entry = "  7", .value = 7},
    {.name = "Zero", .entry = "-0", .value = 0},
    {.name = "Largest", .entry = "2147483647", .value = kMax},
    {.name = "Smallest", .entry = "-2147483648", .value = kMin},
    {.name = "Empty", .entry = "", .value = std::nullopt},
    {.name = "Letters", .entry = "x", .value = std::nullopt},
    {.name = "TrailingSpace", .entry = "60 ", .value = std::nullopt},
    {.name = "SignOnly", .entry = "-", .value = std::nullopt},
    {.name = "SpaceAfterSign", .entry = "- 5", .value = std::nullopt},
    {.name = "TwoSigns", .entry = "+-5", .value = std::nullopt},
    {.name = "Decimal", .entry = "6.0", .value = std::nullopt},
    {.name = "AboveRange", .entry = "2147483648", .value = std::nullopt},
    {.name = "BelowRange", .entry = "-2147483649", .value = std::nullopt},
    {.name = "FarAboveRange", .entry = "999999999999999999999999", .value = std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, EntryValue, testing::ValuesIn(kEntryValueCases),
                         [](const auto& c) { return std::string(c.param.name); });

// One counting tick's alerts: the catalogue's files are present unless listed as missing.
struct AlertCase {
    const char* name;
    // The defaults describe a tick that would sound: entry "60", 60 minutes allowed, moving, game
    // minute 1000. A case that changes one value and lists nothing heard therefore shows that this
    // value held the alert back.
    Texts tachoEntries = {"60"};
    Texts drivingEntries = {};
    double allowedMinutes = 60;
    double drivingTime = 0;
    std::uint32_t gameMinute = 1000;
    float speedKmh = 50;
    // The tacho minute comes first, then the driving minute. Zero means that no alert has been
    // remembered yet.
    AlertMinutes before = {};
    Texts missingFiles = {};
    Texts heard = {};  // lines and plays, in order
    AlertMinutes after = {};
};

class ThresholdAlerts : public testing::TestWithParam<AlertCase> {};

TEST_P(ThresholdAlerts, SoundCataloguedMinutes) {
    const AlertCase& c = GetParam();
    fake::FakePlatform fake;
    fake.installPlugin();
    const SoundCatalogue catalogue{c.tachoEntries, c.drivingEntries};
    // Files are named by the entry's text as it stands, not by its number, so "060" and "60" have
    // a file each.
    for (const auto& entry : c.tachoEntries) {
        fake.files.put("sound_tacho_" + entry + ".wav", "RIFF");
    }
    for (const auto& entry : c.drivingEntries) {
        fake.files.put("sound_driving_" + entry + ".wav", "RIFF");
    }
    // Takes away the file but leaves the entry in the catalogue, like a file deleted after the
    // catalogue was made.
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
    // The check gets this copy and updates it, so the table stays unchanged and the result can be
    // compared with `after`.
    AlertMinutes alerts = c.before;
    // Built on the same fake as the sound, so that lines and plays land in one log and their order
    // can be checked.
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

// This and kSixty must stay above the table that copies them: such objects are initialised in the
// order they stand in the file, and a table placed earlier would copy strings not yet built.
const std::string kSixtyLine = "line ATTENTION! Allowed driving time: 1:00 (Full day DT)";
const Texts kSixty = {kSixtyLine, "play sound_tacho_60.wav 0"};
// Comparisons such as < and >= with NaN are false, so a test written as "slower than 1" would let
// it through as moving. The case below expects it to count as standing.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Times are cut toward zero before matching, so 60.9 meets entry 60 and -0.5 meets 0. Moving goes
// by the size of the speed: 1.0 and -5.0 count, 0.5 does not. A sounded alert stores the game
// minute for its list, which silences "60" after "060" in the same minute; a deleted file stores
// nothing, so the equal entry still sounds. Minute 0 equals the starting value and stays silent.
// 1e300 fits no entry's range and must match nothing.
const AlertCase kThresholdAlertsCases[] = {
    {.name = "MinutesLeftReachEntry",
     .drivingEntries = {"240"},
     .drivingTime = 100,
     .heard = kSixty,
     .after = {1000, 0}},
    {.name = "FractionCutTowardZero", .allowedMinutes = 60.9, .heard = kSixty, .after = {1000, 0}},
    {.name = "SameGameMinuteOnlyOnce", .before = {1000, 0}, .after = {1000, 0}},
    {.name = "OtherValue",
     .allowedMinutes = 59,
     .gameMinute = 1001,
     .before = {1000, 0},
     .after = {1000, 0}},
    {.name = "Standing", .speedKmh = 0.5F},
    {.name = "NotANumberSpeedIsStanding", .speedKmh = kNaN},
    {.name = "ExactlyOneKmhMoves", .speedKmh = 1.0F, .heard = kSixty, .after = {1000, 0}},
    {.name = "ReversingMoves", .speedKmh = -5.0F, .heard = kSixty, .after = {1000, 0}},
    {.name = "DrivingDoneSoundsWithoutLine",
     .drivingEntries = {"240"},
     .allowedMinutes = 61,
     .drivingTime = 240.4,
     .heard = {"play sound_driving_240.wav 0"},
     .after = {0, 1000}},
    {.name = "ListsRememberTheirMinutesApart",
     .drivingEntries = {"240"},
     .drivingTime = 240,
     .before = {1000, 0},
     .heard = {"play sound_driving_240.wav 0"},
     .after = {1000, 1000}},
    {.name = "BothListsInOrder",
     .drivingEntries = {"240"},
     .drivingTime = 240,
     .heard = {kSixtyLine, "play sound_tacho_60.wav 0", "play sound_driving_240.wav 0"},
     .after = {1000, 1000}},
    {.name = "EqualValuesOncePerMinute",
     .tachoEntries = {"060", "60"},
     .heard = {kSixtyLine, "play sound_tacho_060.wav 0"},
     .after = {1000, 0}},
    {.name = "DeletedFileSilentWithoutLine", .missingFiles = {"sound_tacho_60.wav"}},
    {.name = "DeletedFileLeavesEqualEntry",
     .tachoEntries = {"60", "060"},
     .missingFiles = {"sound_tacho_60.wav"},
     .heard = {kSixtyLine, "play sound_tacho_060.wav 0"},
     .after = {1000, 0}},
    {.name = "NegativeEntryAfterLimitPassed",
     .tachoEntries = {"-30"},
     .allowedMinutes = -30,
     .heard = {"line ATTENTION! Allowed driving time: -0:30 (Full day DT)",
               "play sound_tacho_-30.wav 0"},
     .after = {1000, 0}},
    {.name = "MinusHalfMatchesZero",
     .tachoEntries = {"0"},
     .allowedMinutes = -0.5,
     .heard = {"line ATTENTION! Allowed driving time: 0:00 (Full day DT)",
               "play sound_tacho_0.wav 0"},
     .after = {1000, 0}},
    {.name = "GameMinuteZeroHeldBack", .drivingEntries = {"0"}, .gameMinute = 0},
    {.name = "EntryWithoutValueSkipped",
     .tachoEntries = {"x", "", "60 ", "60"},
     .drivingEntries = {"abc", "240"},
     .drivingTime = 240,
     .heard = {kSixtyLine, "play sound_tacho_60.wav 0", "play sound_driving_240.wav 0"},
     .after = {1000, 1000}},
    {.name = "EntryPlaysUnderItsOwnText",
     .tachoEntries = {" 60"},
     .heard = {kSixtyLine, "play sound_tacho_ 60.wav 0"},
     .after = {1000, 0}},
    {.name = "HugeAllowedTimeMatchesNothing", .allowedMinutes = 1e300},
};

// The case name becomes part of the test's name. gtest rejects spaces and duplicates there, so new
// cases need a unique name of letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, ThresholdAlerts, testing::ValuesIn(kThresholdAlertsCases),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace drovana
