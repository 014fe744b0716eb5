/*
 * Feeds CheckSpeed a series of speed and limit readings and checks which sounds it plays and what
 * it remembers. A row sets the settings, the starting state and the sound files that exist; the
 * body then calls CheckSpeed once per tick on one runtime, so the overspeed counter and the
 * announced limit carry over from tick to tick. Sounds go to a fake platform that records them in
 * order. Many readings pass through FromPlugin first, because the rounding it brings is what the
 * comparison with the limit has to withstand.
 */
#include "tacho/SpeedWarning.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"

namespace drovana {
namespace {

// As a speed it counts as not speeding and clears the overspeed counter; as a limit it leaves
// counter and announcement as they were.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Treated like NaN in both roles, with either sign as a limit.
constexpr float kInf = std::numeric_limits<float>::infinity();
// The text the fake records for one warning, compared as a whole. It must be defined above the
// table: objects in one source file are initialized from top to bottom, and the rows copy it.
const std::string kWarning = "speed_warning.wav 0";

// A speed as the plugin delivers it: km/h sent as m/s in a float, then turned back into km/h in
// extended precision and stored as a float. 60 km/h arrives as 59.9999962.
float FromPlugin(double kmh) {
    // The widening comes before the multiplication and the narrowing after it, so the result is
    // rounded once here. Speed and limit take the same path, so equal inputs give equal floats.
    return static_cast<float>(static_cast<long double>(fake::KmhToPluginMs(kmh)) * 3.6L);
}

// A speed or limit of whole miles per hour (plus some km/h) as it comes through the plugin.
float FromPluginMph(int mph, double extraKmh = 0) {
    // The extra is added before the conversion, so the sum is rounded like a real reading: 65 mph
    // with 0.9 extra is 104.60736 + 0.9 = 105.50736 km/h going in.
    return FromPlugin(mph * 1.609344 + extraKmh);
}

// The readings of one CheckSpeed call. A limit of 0 stands for no known limit: losing 80 and
// finding it again is not announced.
struct SpeedTick {
    float speedKmh;
    float limitKmh;
};

// The count must not be negative, as the cast would turn it into a huge size.
std::vector<SpeedTick> Repeat(SpeedTick tick, int count) {
    return std::vector<SpeedTick>(static_cast<std::size_t>(count), tick);
}

// At each posted mph limit, and a little below it: never speeding.
std::vector<SpeedTick> AtAndJustBelowEveryMphLimit() {
    std::vector<SpeedTick> ticks;
    // Six limits with two ticks each. The row that uses them switches the announcements off, since
    // the changing limits would otherwise add sounds to the list.
    for (const int mph : {55, 60, 65, 70, 75, 80}) {
        const float limit = FromPluginMph(mph);
        // The very same float on both sides: speed equal to the limit must not count as above it.
        ticks.push_back({limit, limit});
        ticks.push_back({FromPluginMph(mph, -0.1), limit});
    }
    return ticks;
}

// Rows start with 80 announced, so that a limit of 80 is no announcement.
struct SpeedCase {
    const char* name;
    std::vector<SpeedTick> ticks;
    // In km/h, on top of the limit, for mph limits too. With 5 at a limit of 80, 85.4 rounds to 85
    // and passes, 85.6 rounds to 86 and warns.
    std::int32_t allowedOverspeed = 0;
    // "0" stops the whole check: neither the counter nor the announced limit moves, although the
    // announcements have a switch of their own.
    const char* useSpeedWarning = "1";
    // "0" silences the announcements alone; speeding still warns and the announced limit stays as
    // it was.
    const char* useSpeedLimitChanging = "1";
    // Starting at 3 lets a row tell a counter that was cleared (0 afterwards) from one that was
    // left alone (3 afterwards).
    std::int32_t overspeedBefore = 0;
    float announcedBefore = 80;
    // Sound files that exist for the row. Without one for its number, a limit of 90 is announced
    // by sound_speed.wav instead of sound_speed_90.wav.
    std::vector<std::string> files = {};
    std::vector<std::string> played = {};
    std::int32_t overspeedAfter = 0;
    float announcedAfter = 80;
};

// Lets GoogleTest print the row's name on a failure instead of its bytes.
void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << c.name;
}

class CheckSpeedTable : public ::testing::TestWithParam<SpeedCase> {};

// Checks the state after the last tick; what happened in between shows in the order and number of
// the sounds.
TEST_P(CheckSpeedTable, WarnsAndAnnounces) {
    const SpeedCase& c = GetParam();
    fake::FakePlatform fake;
    for (const auto& file : c.files) {
        // A few bytes are enough to make the file exist; no row depends on its content.
        fake.files.put(file, "RIFF");
    }
    TachoSettings settings;
    settings.allowed_overspeed = c.allowedOverspeed;
    settings.use_speed_warning = c.useSpeedWarning;
    settings.use_speed_limit_changing = c.useSpeedLimitChanging;
    // Lives outside the loop on purpose. With a new runtime per tick, twenty speeding ticks would
    // give twenty warnings instead of one.
    TachoRuntime runtime;
    runtime.overspeed_ticks = c.overspeedBefore;
    runtime.announced_limit_kmh = c.announcedBefore;
    TelemetrySnapshot snapshot;

    for (const auto& tick : c.ticks) {
        snapshot.speed_kmh = tick.speedKmh;
        snapshot.speed_limit_kmh = tick.limitKmh;
        CheckSpeed(snapshot, settings, runtime, fake.files, fake.sound);
    }

    // Compares the whole list, so an extra, missing or reordered sound fails the row.
    EXPECT_EQ(fake.sound.played, c.played);
    EXPECT_EQ(runtime.overspeed_ticks, c.overspeedAfter);
    // Exact on purpose: a limit of 30 that arrives slightly off through the float must be
    // remembered as 30.
    EXPECT_EQ(runtime.announced_limit_kmh, c.announcedAfter);
}

// Speeds round half to even: 80.5 becomes 80 and passes, 81.5 becomes 82 and warns. A limit within
// a thousandth of a whole number counts as whole, so 79.9995 acts as 80, while 79.998 is compared
// as it is. At mph limits half a mile, 0.804672 km/h, is forgiven: 0.79 over is silent, 0.81 over
// warns. When a new limit makes the vehicle speed, the warning goes first and the announcement
// waits for the next tick. The highest accepted limit is 100000; 100001 is ignored.
const SpeedCase kSpeedCases[] = {
    {.name = "JustAboveTheLimitRoundsDown", .ticks = {{80.4F, 80}}},
    {.name = "HalfAboveTheLimitRoundsToEven", .ticks = {{80.5F, 80}}},
    {.name = "OverTheLimitWarns",
     .ticks = {{80.6F, 80}},
     .played = {kWarning},
     .overspeedAfter = 1},
    {.name = "OddHalfRoundsUpToEven",
     .ticks = {{81.5F, 80}},
     .played = {kWarning},
     .overspeedAfter = 1},
    {.name = "WithinTheTolerance", .ticks = {{85.4F, 80}}, .allowedOverspeed = 5},
    {.name = "BeyondTheTolerance",
     .ticks = {{85.6F, 80}},
     .allowedOverspeed = 5,
     .played = {kWarning},
     .overspeedAfter = 1},
    {.name = "ReversingFastIsNoSpeeding", .ticks = {{-95, 80}}},
    {.name = "OneWarningPerEpisodeAndTheCounterStopsAtTen",
     .ticks = Repeat({100, 80}, 20),
     .played = {kWarning},
     .overspeedAfter = 10},
    {.name = "SpeedingAgainAfterASlowTickWarnsAgain",
     .ticks = {{100, 80}, {80, 80}, {100, 80}},
     .played = {kWarning, kWarning},
     .overspeedAfter = 1},
    {.name = "FirstKnownLimitIsAnnounced",
     .ticks = {{50, 90}},
     .announcedBefore = 0,
     .files = {"sound_speed_90.wav"},
     .played = {"sound_speed_90.wav 0"},
     .announcedAfter = 90},
    {.name = "LimitWithoutItsOwnFileIsAnnouncedGenerally",
     .ticks = {{50, 90}},
     .announcedBefore = 0,
     .played = {"sound_speed.wav 0"},
     .announcedAfter = 90},
    {.name = "LimitChangeOnTheFirstSpeedingTickIsAnnouncedOnTheNext",
     .ticks = {{70, 80}, {70, 60}, {70, 60}},
     .files = {"sound_speed_60.wav"},
     .played = {kWarning, "sound_speed_60.wav 0"},
     .overspeedAfter = 2,
     .announcedAfter = 60},
    {.name = "LimitLostAndFoundAgainIsNotAnnounced", .ticks = {{50, 80}, {50, 0}, {50, 80}}},
    {.name = "LimitWithTheSameWholeNumberIsNotAnnounced", .ticks = {{50, 79.6F}}},
    {.name = "SwitchedOffChangesNothing",
     .ticks = {{100, 60}},
     .useSpeedWarning = "0",
     .overspeedBefore = 3,
     .announcedBefore = 50,
     .overspeedAfter = 3,
     .announcedAfter = 50},
    {.name = "AnnouncementsOffLeaveTheWarnings",
     .ticks = {{100, 80}, {100, 80}, {50, 80}},
     .useSpeedLimitChanging = "0",
     .announcedBefore = 50,
     .played = {kWarning},
     .announcedAfter = 50},

    // Limits that come through the plugin's m/s float.
    {.name = "DrivingAtANoisyLimitIsNoSpeeding",
     .ticks = {{FromPlugin(60), FromPlugin(60)}},
     .announcedBefore = 60,
     .announcedAfter = 60},
    {.name = "NoisyLimitWithToleranceIsNoSpeeding",
     .ticks = {{FromPlugin(125), FromPlugin(120)}},
     .allowedOverspeed = 5,
     .announcedBefore = 120,
     .announcedAfter = 120},
    {.name = "AboveANoisyLimitIsSpeeding",
     .ticks = {{60.6F, FromPlugin(60)}},
     .announcedBefore = 60,
     .played = {kWarning},
     .overspeedAfter = 1,
     .announcedAfter = 60},
    {.name = "NoisyLimitIsAnnouncedByItsWholeNumber",
     .ticks = {{20, FromPlugin(30)}},
     .files = {"sound_speed_30.wav"},
     .played = {"sound_speed_30.wav 0"},
     .announcedAfter = 30},
    {.name = "MilesLimitIsComparedUnrounded",
     .ticks = {{88.4F, FromPlugin(55 * 1.609344)}, {89.4F, FromPlugin(55 * 1.609344)}},
     .announcedBefore = 89,
     .played = {kWarning},
     .overspeedAfter = 1,
     .announcedAfter = 89},
    {.name = "DrivingAtAnMphLimitIsNoSpeeding",
     .ticks = AtAndJustBelowEveryMphLimit(),
     .useSpeedLimitChanging = "0"},
    {.name = "AboveAnMphLimitIsSpeeding",
     .ticks = {{FromPluginMph(65, 0.9), FromPluginMph(65)}},
     .announcedBefore = 105,
     .played = {kWarning},
     .overspeedAfter = 1,
     .announcedAfter = 105},
    {.name = "MphLimitWithToleranceWarnsOnlyAboveBoth",
     .ticks = {{FromPluginMph(70, 5), FromPluginMph(70)},
               {FromPluginMph(70, 5.2), FromPluginMph(70)},
               {FromPluginMph(70, 5.9), FromPluginMph(70)}},
     .allowedOverspeed = 5,
     .announcedBefore = 113,
     .played = {kWarning},
     .overspeedAfter = 1,
     .announcedAfter = 113},
    // Whole mph limits get half an mph, as whole km/h limits get half a km/h.
    {.name = "OnCruiseControlAtAnMphLimitIsNoSpeeding",
     .ticks = {{FromPluginMph(55, 0.004), FromPluginMph(55)},
               {FromPluginMph(80, 0.004), FromPluginMph(80)}},
     .useSpeedLimitChanging = "0"},
    {.name = "WithinHalfAnMphOfTheLimitIsNoSpeeding",
     .ticks = {{FromPluginMph(65, 0.79), FromPluginMph(65)}},
     .useSpeedLimitChanging = "0"},
    {.name = "HalfAnMphOverTheLimitIsSpeeding",
     .ticks = {{FromPluginMph(65, 0.81), FromPluginMph(65)}},
     .useSpeedLimitChanging = "0",
     .played = {kWarning},
     .overspeedAfter = 1},
    {.name = "MphToleranceAboveTheRoundedSpeedCountsUnrounded",
     .ticks = {{FromPluginMph(65, 0.9), FromPluginMph(65)},
               {FromPluginMph(65, 1.2), FromPluginMph(65)}},
     .allowedOverspeed = 1,
     .useSpeedLimitChanging = "0",
     .played = {kWarning},
     .overspeedAfter = 1},
    {.name = "FractionalLimitIsComparedUnrounded",
     .ticks = {{80, 79.6F}},
     .played = {kWarning},
     .overspeedAfter = 1},
    {.name = "LimitWithinAThousandthIsWhole", .ticks = {{80, 79.9995F}}},
    {.name = "LimitBeyondAThousandthIsNot",
     .ticks = {{80, 79.998F}},
     .played = {kWarning},
     .overspeedAfter = 1},

    // Readings that are no speeds or no limits.
    {.name = "NaNSpeedIsNoSpeeding", .ticks = {{kNaN, 80}}, .overspeedBefore = 3},
    {.name = "InfiniteSpeedIsNoSpeeding", .ticks = {{kInf, 80}}, .overspeedBefore = 3},
    {.name = "HugeFiniteSpeedIsSpeeding",
     .ticks = {{1e30F, 80}},
     .played = {kWarning},
     .overspeedAfter = 1},
    {.name = "NaNLimitIsNoKnownLimit",
     .ticks = {{100, kNaN}},
     .overspeedBefore = 3,
     .announcedBefore = 50,
     .overspeedAfter = 3,
     .announcedAfter = 50},
    {.name = "InfiniteLimitIsNoKnownLimit",
     .ticks = {{100, kInf}, {100, -kInf}},
     .overspeedBefore = 3,
     .announcedBefore = 50,
     .overspeedAfter = 3,
     .announcedAfter = 50},
    {.name = "AbsurdLimitIsNoKnownLimit",
     .ticks = {{100, 1e30F}, {100, 100001}},
     .overspeedBefore = 3,
     .announcedBefore = 50,
     .overspeedAfter = 3,
     .announcedAfter = 50},
    {.name = "HighestKnownLimitIsAnnounced",
     .ticks = {{100, 100000}},
     .files = {"sound_speed_100000.wav"},
     .played = {"sound_speed_100000.wav 0"},
     .announcedAfter = 100000},
};

// Builds test names from the row names, which therefore have to be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(SpeedWarning, CheckSpeedTable, ::testing::ValuesIn(kSpeedCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace drovana
