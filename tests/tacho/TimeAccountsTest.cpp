/*
 * Checks how AdvanceAccounts books elapsed game minutes as driving or rest, when it resets the day
 * and the week, and what it announces. The tests share an Engine that holds the accounts, the
 * runtime and a fake platform. A tick has two steps: AdvanceAccounts books the minutes since the
 * previous remembered one, then RememberGameMinute moves that minute on, and the order matters
 * because the first step needs the old value. The table runs a single booking from a prepared
 * state, while the separate tests below it run several ticks to check what is carried between
 * them.
 */
#include "tacho/TimeAccounts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"

namespace drovana {
namespace {

// Later than both kShift and kWeek, so the prepared shift and week starts lie in the past of the
// tick.
constexpr std::uint32_t kGm = 100000;
// Any value but 0 will do for the two starts, since 0 means unset and would make the tick derive a
// start of its own.
constexpr double kShift = 99000;
constexpr double kWeek = 90000;
constexpr float kMoving = 50.0F;
constexpr float kStanding = 0.0F;

// Announcements() returns raw log entries, so the expected texts carry the log's prefixes: "line "
// for text handed to the game and "play " for a sound.
const std::string kDayLine = "line Reset of Full day drive time!";
const std::string kWeekLine = "line Reset of One week drive time!";
const std::string kResetSound = "play sound_reset.wav 0";

// EU preset (the defaults): sleeping_time 660, sleeping_week_time 2700, max_driving_time 540.
class Engine {
public:
    // The plugin has to be there for lines to reach the game; one test takes it away again to see
    // what still works.
    Engine() { fake.installPlugin(); }

    // Books without remembering the minute, so a test can look at the state between the two steps.
    void Advance(std::uint32_t gm, float speedKmh) {
        snapshot.active = 1;
        snapshot.game_minutes = gm;
        snapshot.speed_kmh = speedKmh;
        AdvanceAccounts(snapshot, settings, accounts, runtime, channel, fake.sound);
    }

    // A counting tick as the tick driver runs it: the accounts, then the minute remembered.
    void CountingTick(std::uint32_t gm, float speedKmh) {
        Advance(gm, speedKmh);
        RememberGameMinute(snapshot, runtime);
    }

    // A tick that read the block while `active` was 0: only the minute is remembered.
    void InactiveTick(std::uint32_t gm) {
        // AdvanceAccounts is left out on purpose: moving the remembered minute on without booking
        // is what makes inactive time disappear from the accounts.
        snapshot.active = 0;
        snapshot.game_minutes = gm;
        RememberGameMinute(snapshot, runtime);
    }

    // Lines handed to the game and sounds played, in the order they happened.
    std::vector<std::string> Announcements() const {
        std::vector<std::string> out;
        // Lines and sounds land in one common log, which is why their relative order can be
        // checked. Other logged calls are skipped.
        for (const auto& call : fake.log.calls) {
            if (call.starts_with("line ") || call.starts_with("play ")) {
                out.push_back(call);
            }
        }
        return out;
    }

    // Has to be declared before channel, whose initializer uses parts of it; members are
    // constructed in the order of their declaration.
    fake::FakePlatform fake;
    GameMessageChannel channel{fake.sharedMemory, fake.events, fake.sleeper};
    TachoSettings settings;
    TachoAccounts accounts;
    TachoRuntime runtime;
    TelemetrySnapshot snapshot;
};

// Compares account by account, so that a failure names the one that differs. Exact comparison of
// the numbers is fine because the tests book whole minutes.
void ExpectAccounts(const TachoAccounts& actual, const TachoAccounts& expected) {
    EXPECT_EQ(actual.tacho_driving_time, expected.tacho_driving_time);
    EXPECT_EQ(actual.tacho_week_driving_time, expected.tacho_week_driving_time);
    EXPECT_EQ(actual.tacho_twoweek_driving_time, expected.tacho_twoweek_driving_time);
    EXPECT_EQ(actual.tacho_pause_time, expected.tacho_pause_time);
    EXPECT_EQ(actual.tacho_small_driving_time, expected.tacho_small_driving_time);
    EXPECT_EQ(actual.tacho_newshift_time, expected.tacho_newshift_time);
    EXPECT_EQ(actual.tacho_newweek_time, expected.tacho_newweek_time);
    EXPECT_EQ(actual.ext_driving_hours_per_week, expected.ext_driving_hours_per_week);
}

// The accounts of a table row; the starts are set unless a row names them.
struct Accounts {
    double driving = 0;
    // A completed weekly rest moves this total into the two-week account and starts again from 0:
    // week 2000 and two weeks 3500 become 0 and 2000.
    double week = 0;
    double twoweek = 0;
    // Minutes of rest so far. The count is kept when a rest completes, so it stands at 660 until
    // the truck moves. Driving drops a stop of 15 minutes at once but keeps a break of 30 for a
    // while.
    double pause = 0;
    // Minutes driven since a break that is being kept; with no break it does not move, so 5 stays
    // 5. After a break of 30 it may reach 60, and the next minute sets both this and the pause
    // back to 0.
    double small = 0;
    // Moves only with the first driving after a daily rest: from 99000 to kGm + 1 in the row that
    // tests it.
    double shiftStart = kShift;
    double weekStart = kWeek;
    // One star for each extra driving hour begun beyond 540 minutes. The 541st minute adds the
    // first and the 601st the second. A weekly rest clears them, a daily rest alone is not what
    // these rows test them with.
    const char* marks = "";

    TachoAccounts ToTacho() const {
        // Filled by position, and the first seven values are all doubles, so a changed field order
        // in TachoAccounts would still compile and silently swap accounts. Keep both orders the
        // same.
        return TachoAccounts{driving, week, twoweek, pause, small, shiftStart, weekStart, marks};
    }
};

struct AccountsCase {
    const char* name;
    Accounts before;
    struct {
        // 0 means no minute has been remembered yet, so a first tick at 5000 books 0 minutes and
        // not 5000.
        std::uint32_t prevGameMinutes;
        std::uint32_t gm;
        float speedKmh;
    } tick;
    // Accounts a row does not name are expected to be 0, or the prepared starts. Leaving out pause
    // after a driving tick therefore checks that the stop was forgotten.
    Accounts after;
    // Needs more than 32 signed bits: a jump from minute 1 to 4294967295 books 4294967294 minutes
    // in one tick.
    std::int64_t elapsed;
    std::vector<std::string> announcements;
};

void PrintTo(const AccountsCase& c, std::ostream* os) {
    *os << c.name;
}

class AdvanceAccountsTable : public ::testing::TestWithParam<AccountsCase> {};

TEST_P(AdvanceAccountsTable, BooksTheTick) {
    const AccountsCase& c = GetParam();
    Engine engine;
    engine.accounts = c.before.ToTacho();
    engine.runtime.prev_game_minutes = c.tick.prevGameMinutes;
    // One booking only, without RememberGameMinute, since the row sets the previous minute itself.
    engine.Advance(c.tick.gm, c.tick.speedKmh);
    ExpectAccounts(engine.accounts, c.after.ToTacho());
    EXPECT_EQ(engine.runtime.elapsed_minutes, c.elapsed);
    EXPECT_EQ(engine.Announcements(), c.announcements);
}

// A tick is booked whole, as driving or as rest, by its speed: 1.0 and -5 are driving, 0.99 and
// NaN are rest. Rest adds to the pause, and the day resets when that reaches 660, the week when it
// reaches 2700. A pause of 30 plus a sleep of 600 gives 630 and resets nothing, while 30 plus 630
// gives 660 and does. A jump of 3000 minutes passes both marks at once and has to announce the
// week before the day.
const AccountsCase kAccountsCases[] = {
    {.name = "FirstCountingTickBooksNothing",
     .before = {.driving = 100},
     .tick = {0, 5000, kStanding},
     .after = {.driving = 100},
     .elapsed = 0,
     .announcements = {}},
    {.name = "ClockGoingBackBooksNothing",
     .before = {.driving = 100, .week = 1000},
     .tick = {5000, 4000, kMoving},
     .after = {.driving = 100, .week = 1000},
     .elapsed = 0,
     .announcements = {}},
    {.name = "OneMinuteOfDriving",
     .before = {.driving = 100, .week = 1000, .twoweek = 2000, .small = 5},
     .tick = {kGm, kGm + 1, kMoving},
     .after = {.driving = 101, .week = 1001, .twoweek = 2001, .small = 5},
     .elapsed = 1,
     .announcements = {}},
    {.name = "DrivingForgetsAStopOfUnderTwentyMinutes",
     .before = {.driving = 100, .week = 100, .pause = 15},
     .tick = {kGm, kGm + 1, kMoving},
     .after = {.driving = 101, .week = 101, .twoweek = 1},
     .elapsed = 1,
     .announcements = {}},
    {.name = "DrivingKeepsABreakOfThirtyMinutes",
     .before = {.driving = 100, .week = 100, .pause = 30},
     .tick = {kGm, kGm + 1, kMoving},
     .after = {.driving = 101, .week = 101, .twoweek = 1, .pause = 30, .small = 1},
     .elapsed = 1,
     .announcements = {}},
    {.name = "SixtyFirstMinuteAfterABreakEndsIt",
     .before = {.driving = 100, .week = 100, .pause = 30, .small = 60},
     .tick = {kGm, kGm + 1, kMoving},
     .after = {.driving = 101, .week = 101, .twoweek = 1},
     .elapsed = 1,
     .announcements = {}},
    {.name = "DailyRestCompletes",
     .before = {.driving = 300, .week = 1000, .twoweek = 2000, .pause = 659, .small = 10},
     .tick = {kGm, kGm + 1, kStanding},
     .after = {.week = 1000, .twoweek = 2000, .pause = 660},
     .elapsed = 1,
     .announcements = {kDayLine, kResetSound}},
    {.name = "FirstMovementAfterTheDailyRestStartsTheShift",
     .before = {.week = 1000, .twoweek = 2000, .pause = 660},
     .tick = {kGm, kGm + 1, kMoving},
     .after = {.driving = 1, .week = 1001, .twoweek = 2001, .small = 1, .shiftStart = kGm + 1},
     .elapsed = 1,
     .announcements = {}},
    {.name = "WeeklyRestCompletes",
     .before = {.week = 2000, .twoweek = 3500, .pause = 2699, .marks = "**"},
     .tick = {kGm, kGm + 1, kStanding},
     .after = {.twoweek = 2000, .pause = 2700},
     .elapsed = 1,
     .announcements = {kWeekLine, kResetSound}},
    {.name = "SleepOf600MinutesIsNoDailyRest",
     .before = {.driving = 400, .week = 1000, .pause = 30},
     .tick = {kGm, kGm + 600, kStanding},
     .after = {.driving = 400, .week = 1000, .pause = 630},
     .elapsed = 600,
     .announcements = {}},
    {.name = "SleepOf700MinutesCompletesTheDailyRest",
     .before = {.driving = 400, .week = 1000, .pause = 30},
     .tick = {kGm, kGm + 700, kStanding},
     .after = {.week = 1000, .pause = 730},
     .elapsed = 700,
     .announcements = {kDayLine, kResetSound}},
    {.name = "JumpOf3000MinutesResetsTheWeekThenTheDay",
     .before = {.driving = 400, .week = 2500, .twoweek = 4000, .marks = "*"},
     .tick = {kGm, kGm + 3000, kStanding},
     .after = {.twoweek = 2500, .pause = 3000},
     .elapsed = 3000,
     .announcements = {kWeekLine, kResetSound, kDayLine, kResetSound}},
    {.name = "JumpAcrossTheWholeClockIsBookedInFull",
     .before = {.driving = 400, .week = 2500, .twoweek = 4000},
     .tick = {1, std::numeric_limits<std::uint32_t>::max(), kStanding},
     .after = {.twoweek = 2500, .pause = 4294967294.0},
     .elapsed = 4294967294,
     .announcements = {kWeekLine, kResetSound, kDayLine, kResetSound}},
    {.name = "SplitRestCompletesTheDailyRest",
     .before = {.driving = 340, .week = 1000, .pause = 30, .small = 40},
     .tick = {kGm, kGm + 630, kStanding},
     .after = {.week = 1000, .pause = 660},
     .elapsed = 630,
     .announcements = {kDayLine, kResetSound}},
    {.name = "FirstExtraHourLeavesAMark",
     .before = {.driving = 540, .week = 540},
     .tick = {kGm, kGm + 1, kMoving},
     .after = {.driving = 541, .week = 541, .twoweek = 1, .marks = "*"},
     .elapsed = 1,
     .announcements = {}},
    {.name = "SecondMinuteOfTheExtraHourLeavesNone",
     .before = {.driving = 541, .week = 541, .marks = "*"},
     .tick = {kGm, kGm + 1, kMoving},
     .after = {.driving = 542, .week = 542, .twoweek = 1, .marks = "*"},
     .elapsed = 1,
     .announcements = {}},
    {.name = "SecondExtraHourLeavesASecondMark",
     .before = {.driving = 600, .week = 600, .marks = "*"},
     .tick = {kGm, kGm + 1, kMoving},
     .after = {.driving = 601, .week = 601, .twoweek = 1, .marks = "**"},
     .elapsed = 1,
     .announcements = {}},
    {.name = "MovingOnWithinTheMinuteOfAStopLeavesNoSecondMark",
     .before = {.driving = 541, .week = 541, .pause = 1, .marks = "*"},
     .tick = {kGm + 1, kGm + 1, kMoving},
     .after = {.driving = 541, .week = 541, .marks = "*"},
     .elapsed = 0,
     .announcements = {}},
    {.name = "NoMarkWhileStanding",
     .before = {.driving = 541, .week = 541, .marks = "*"},
     .tick = {kGm, kGm + 1, kStanding},
     .after = {.driving = 541, .week = 541, .pause = 1, .marks = "*"},
     .elapsed = 1,
     .announcements = {}},
    {.name = "SpeedOfExactlyOneIsDriving",
     .before = {.driving = 100, .week = 100},
     .tick = {kGm, kGm + 1, 1.0F},
     .after = {.driving = 101, .week = 101, .twoweek = 1},
     .elapsed = 1,
     .announcements = {}},
    {.name = "ReversingIsDriving",
     .before = {.driving = 100, .week = 100},
     .tick = {kGm, kGm + 1, -5.0F},
     .after = {.driving = 101, .week = 101, .twoweek = 1},
     .elapsed = 1,
     .announcements = {}},
    {.name = "SpeedBelowOneIsRest",
     .before = {.driving = 100},
     .tick = {kGm, kGm + 1, 0.99F},
     .after = {.driving = 100, .pause = 1},
     .elapsed = 1,
     .announcements = {}},
    {.name = "SpeedNaNIsRest",
     .before = {.driving = 100},
     .tick = {kGm, kGm + 1, std::numeric_limits<float>::quiet_NaN()},
     .after = {.driving = 100, .pause = 1},
     .elapsed = 1,
     .announcements = {}},
};

INSTANTIATE_TEST_SUITE_P(Accounts, AdvanceAccountsTable, ::testing::ValuesIn(kAccountsCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(AdvanceAccounts, PreviousMinuteIsTakenOnFirstTickAndWhenTheClockGoesBack) {
    Engine engine;
    engine.Advance(5000, kStanding);
    EXPECT_EQ(engine.runtime.prev_game_minutes, 5000U);
    // Puts the clock 10 minutes ahead of the remembered minute, the normal case, in which booking
    // must leave that minute alone.
    engine.runtime.prev_game_minutes = 4990;
    engine.Advance(5000, kStanding);
    EXPECT_EQ(engine.runtime.prev_game_minutes, 4990U) << "moved on only by RememberGameMinute";
    RememberGameMinute(engine.snapshot, engine.runtime);
    EXPECT_EQ(engine.runtime.prev_game_minutes, 5000U);
    // A clock that runs backwards, as when an older time comes in, has to be taken over by the
    // booking itself; otherwise later ticks would still be measured from 5000.
    engine.Advance(4000, kStanding);
    EXPECT_EQ(engine.runtime.prev_game_minutes, 4000U);
}

TEST(AdvanceAccounts, EmptyAccountsTakeTheirStartsFromTheClockThenFromTheFirstMovement) {
    Engine engine;
    engine.CountingTick(900, kStanding);
    // With no driving booked, both starts are simply the current minute.
    EXPECT_EQ(engine.accounts.tacho_newshift_time, 900);
    EXPECT_EQ(engine.accounts.tacho_newweek_time, 900);
    engine.CountingTick(901, kMoving);
    // Nothing had been driven before this tick, so the first movement replaces the starts taken
    // while standing at 900.
    EXPECT_EQ(engine.accounts.tacho_newshift_time, 901);
    EXPECT_EQ(engine.accounts.tacho_newweek_time, 901);
    EXPECT_EQ(engine.accounts.tacho_driving_time, 1);
}

// The week start is not taken from the two-week account when gm - week driving gives 0; it
// stays unset for that tick and is taken from the week's driving on the next one.
TEST(AdvanceAccounts, WeekStartThatComesOutAtZeroIsTakenOnTheNextTick) {
    Engine engine;
    engine.accounts.tacho_driving_time = 100;
    engine.accounts.tacho_week_driving_time = 900;
    engine.accounts.tacho_twoweek_driving_time = 3000;
    engine.CountingTick(900, kStanding);
    // 900 - 900 gives 0, which cannot be told from an unset start. The two-week total of 3000 must
    // not be used in its place.
    EXPECT_EQ(engine.accounts.tacho_newweek_time, 0);
    // The shift start comes from the day's driving: 900 - 100 = 800.
    EXPECT_EQ(engine.accounts.tacho_newshift_time, 800);
    engine.CountingTick(901, kStanding);
    // The clock has moved on but the week's driving has not, so 901 - 900 = 1.
    EXPECT_EQ(engine.accounts.tacho_newweek_time, 1);
}

TEST(AdvanceAccounts, SeveralTicksInOneGameMinuteLeaveOneMark) {
    Engine engine;
    engine.accounts.tacho_driving_time = 540;
    engine.runtime.prev_game_minutes = kGm;
    engine.CountingTick(kGm + 1, kMoving);
    // The driving time still stands at 541 here, so a check of the total alone would add a second
    // star. The remembered mark minute prevents it.
    engine.CountingTick(kGm + 1, kMoving);
    EXPECT_EQ(engine.accounts.tacho_driving_time, 541);
    EXPECT_EQ(engine.accounts.ext_driving_hours_per_week, "*");
    EXPECT_EQ(engine.runtime.last_mark_minute, kGm + 1);
}

TEST(AdvanceAccounts, MinutesWhileInactiveAreNeverBooked) {
    Engine engine;
    engine.CountingTick(kGm, kStanding);
    for (std::uint32_t minute = 1; minute <= 30; ++minute) {
        engine.InactiveTick(kGm + minute);
    }
    // The last inactive tick already remembered kGm + 30, so there is nothing left between it and
    // this one.
    engine.CountingTick(kGm + 30, kStanding);
    EXPECT_EQ(engine.runtime.elapsed_minutes, 0);
    EXPECT_EQ(engine.accounts.tacho_pause_time, 0);
}

// No game window in front: the tick ends before any of this runs, so nothing is remembered.
TEST(AdvanceAccounts, MinutesWithoutAGameWindowAreBookedByTheNextCountingTick) {
    Engine engine;
    engine.CountingTick(kGm, kStanding);
    // Nothing ran in between, so the remembered minute is still kGm and the whole gap is booked by
    // its speed, here as rest.
    engine.CountingTick(kGm + 30, kStanding);
    EXPECT_EQ(engine.runtime.elapsed_minutes, 30);
    EXPECT_EQ(engine.accounts.tacho_pause_time, 30);
}

TEST(AdvanceAccounts, ResetIsMadeAndItsSoundPlaysWithoutThePlugin) {
    Engine engine;
    engine.fake.removePlugin();
    engine.accounts.tacho_driving_time = 300;
    // One minute short of the daily rest, so the next standing minute triggers the reset.
    engine.accounts.tacho_pause_time = 659;
    engine.runtime.prev_game_minutes = kGm;
    engine.Advance(kGm + 1, kStanding);
    EXPECT_EQ(engine.accounts.tacho_driving_time, 0);
    // Only the text for the game needs the plugin. The account reset and the sound must not depend
    // on whether the line could be delivered.
    EXPECT_TRUE(engine.fake.gameLines.empty());
    EXPECT_EQ(engine.fake.sound.played, std::vector<std::string>{"sound_reset.wav 0"});
}

}  // namespace
}  // namespace drovana
