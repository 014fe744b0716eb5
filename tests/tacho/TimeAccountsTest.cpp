/*
 * Drives the time accounts through game minutes and checks what is booked, what a rest resets and
 * what the player hears. Engine bundles a fake platform with the settings, accounts, runtime and
 * snapshot that AdvanceAccounts works on, and offers the kinds of tick the tests need. One table
 * checks single ticks from given accounts, another plays whole drives made of legs to follow the
 * break account, and the single tests cover sequences and restarts. Booking depends on the minute
 * remembered from the tick before, so AdvanceAccounts has to run before RememberGameMinute.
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

// High enough to lie after both starts below, so the rows describe a drive already under way.
constexpr std::uint32_t kGm = 100000;
// Not 0, because a start of 0 means unset and would be filled in by the tick. A row can then
// expect it unchanged.
constexpr double kShift = 99000;
constexpr double kWeek = 90000;
// Clearly above the border between driving and rest. That border is a speed of 1 in either
// direction: 1.0 and -5.0 drive, 0.99 rests.
constexpr float kMoving = 50.0F;
constexpr float kStanding = 0.0F;

// The fake log puts a word in front of each call: "line" for text handed to the game, "play" for a
// sound. These constants must match the entries in full.
const std::string kDayLine = "line Reset of Full day drive time!";
const std::string kWeekLine = "line Reset of One week drive time!";
const std::string kResetSound = "play sound_reset.wav 0";
const std::string kBreakLine = "line Reset of Break drive time!";

// EU preset (the defaults): sleeping_time 660, sleeping_week_time 2700, max_driving_time 540.
class Engine {
public:
    // The lines to the game arrive only with the plugin installed; the sounds do not need it.
    Engine() { fake.installPlugin(); }

    // Books without remembering the minute afterwards, for tests that look at prev_game_minutes or
    // need just one tick.
    void Advance(std::uint32_t gm, float speedKmh) {
        // Set again on each call, because InactiveTick leaves the shared snapshot at 0.
        snapshot.active = 1;
        snapshot.game_minutes = gm;
        snapshot.speed_kmh = speedKmh;
        AdvanceAccounts(snapshot, settings, accounts, runtime, channel, fake.sound);
    }

    // A counting tick as the tick driver runs it: the accounts, then the minute remembered.
    void CountingTick(std::uint32_t gm, float speedKmh) {
        // Booking first, remembering second: the elapsed time is the new minute less the
        // remembered one, so the other order would book 0 each time.
        Advance(gm, speedKmh);
        RememberGameMinute(snapshot, runtime);
    }

    // A tick that read the block while `active` was 0: only the minute is remembered.
    void InactiveTick(std::uint32_t gm) {
        snapshot.active = 0;
        snapshot.game_minutes = gm;
        // Moves the remembered minute along without booking, which is how time spent inactive gets
        // lost for good.
        RememberGameMinute(snapshot, runtime);
    }

    // Lines handed to the game and sounds played, in the order they happened.
    std::vector<std::string> Announcements() const {
        // Reads the one log that lines and sounds share, since separate lists could not show that
        // a line comes before its sound. Other platform calls are filtered out.
        std::vector<std::string> out;
        for (const auto& call : fake.log.calls) {
            if (call.starts_with("line ") || call.starts_with("play ")) {
                out.push_back(call);
            }
        }
        return out;
    }

    // Must stay above channel, whose initializer uses its parts: members are initialized in the
    // order of their declaration.
    fake::FakePlatform fake;
    GameMessageChannel channel{fake.sharedMemory, fake.events, fake.sleeper};
    // Keeps its defaults, the EU preset, unless a test changes it before the first tick.
    TachoSettings settings;
    TachoAccounts accounts;
    TachoRuntime runtime;
    TelemetrySnapshot snapshot;
};

// Compares the eight accounts that the rows can name. The break account and its first part are
// left out here; the BreakDrives table checks those.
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
    // A field that a row leaves out is 0, in the expected accounts as well, so a row also claims
    // that those accounts are empty after the tick.
    double driving = 0;
    double week = 0;
    double twoweek = 0;
    double pause = 0;
    double small = 0;
    double shiftStart = kShift;
    double weekStart = kWeek;
    // One asterisk for each extra hour of driving used in the week.
    const char* marks = "";

    TachoAccounts ToTacho() const {
        // Filled by position, so this order must follow the members of TachoAccounts. Most of them
        // are doubles, and a swap would compile without a word.
        return TachoAccounts{driving, week, twoweek, pause, small, shiftStart, weekStart, marks};
    }
};

// One tick: the accounts before it, the clock and speed it brings, and everything expected after
// it.
struct AccountsCase {
    const char* name;
    Accounts before;
    struct {
        // 0 stands for no tick so far: the row that uses it books nothing, although the clock
        // shows 5000.
        std::uint32_t prevGameMinutes;
        std::uint32_t gm;
        float speedKmh;
    } tick;
    Accounts after;
    // 64 bits wide, because a jump from minute 1 to the highest 32-bit minute is 4294967294, more
    // than a signed 32-bit number holds.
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
    // Set by hand in place of an earlier tick, so the single call below already has a span to
    // book.
    engine.runtime.prev_game_minutes = c.tick.prevGameMinutes;
    engine.Advance(c.tick.gm, c.tick.speedKmh);
    ExpectAccounts(engine.accounts, c.after.ToTacho());
    EXPECT_EQ(engine.runtime.elapsed_minutes, c.elapsed);
    EXPECT_EQ(engine.Announcements(), c.announcements);
}

// Driving adds the elapsed minutes to the day, week and two-week accounts, standing adds them to
// the pause. A pause of 15 is dropped when driving resumes, one of 30 survives up to 60 minutes of
// driving. At 659 + 1 = 660 the day is cleared; at 2700 the week's driving becomes the two-week
// figure and the marks go. A jump of 3000 passes both, and the week is announced before the day.
// Driving leaves a mark at 541 and a second at 601.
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

// Each row becomes a test of its own, named after the row; names must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Accounts, AdvanceAccountsTable, ::testing::ValuesIn(kAccountsCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(AdvanceAccounts, PreviousMinuteIsTakenOnFirstTickAndWhenTheClockGoesBack) {
    Engine engine;
    // No minute is remembered yet, so AdvanceAccounts takes 5000 itself instead of booking 5000
    // minutes.
    engine.Advance(5000, kStanding);
    EXPECT_EQ(engine.runtime.prev_game_minutes, 5000U);
    // Puts the remembered minute ten back, to show that an ordinary booking tick leaves it where
    // it is.
    engine.runtime.prev_game_minutes = 4990;
    engine.Advance(5000, kStanding);
    EXPECT_EQ(engine.runtime.prev_game_minutes, 4990U) << "moved on only by RememberGameMinute";
    RememberGameMinute(engine.snapshot, engine.runtime);
    EXPECT_EQ(engine.runtime.prev_game_minutes, 5000U);
    // The clock goes back from 5000 to 4000, and the lower minute is taken at once, without
    // RememberGameMinute.
    engine.Advance(4000, kStanding);
    EXPECT_EQ(engine.runtime.prev_game_minutes, 4000U);
}

TEST(AdvanceAccounts, EmptyAccountsTakeTheirStartsFromTheClockThenFromTheFirstMovement) {
    Engine engine;
    // With empty accounts there is no driving to subtract from the clock, so both starts become
    // 900.
    engine.CountingTick(900, kStanding);
    EXPECT_EQ(engine.accounts.tacho_newshift_time, 900);
    EXPECT_EQ(engine.accounts.tacho_newweek_time, 900);
    // Nothing has been driven so far, so the first movement shifts both starts to its own minute;
    // waiting beforehand does not use up the shift.
    engine.CountingTick(901, kMoving);
    EXPECT_EQ(engine.accounts.tacho_newshift_time, 901);
    EXPECT_EQ(engine.accounts.tacho_newweek_time, 901);
    EXPECT_EQ(engine.accounts.tacho_driving_time, 1);
}

// The week start is not taken from the two-week account when gm - week driving gives 0; it
// stays unset for that tick and is taken from the week's driving on the next one.
TEST(AdvanceAccounts, WeekStartThatComesOutAtZeroIsTakenOnTheNextTick) {
    // The day's driving gives a usable shift start, 900 - 100 = 800, while the week gives 900 -
    // 900 = 0, the same value as unset.
    Engine engine;
    engine.accounts.tacho_driving_time = 100;
    engine.accounts.tacho_week_driving_time = 900;
    engine.accounts.tacho_twoweek_driving_time = 3000;
    engine.CountingTick(900, kStanding);
    EXPECT_EQ(engine.accounts.tacho_newweek_time, 0);
    EXPECT_EQ(engine.accounts.tacho_newshift_time, 800);
    // Standing leaves the week's driving at 900, so one minute later the start comes out as 901 -
    // 900 = 1.
    engine.CountingTick(901, kStanding);
    EXPECT_EQ(engine.accounts.tacho_newweek_time, 1);
}

TEST(AdvanceAccounts, SeveralTicksInOneGameMinuteLeaveOneMark) {
    Engine engine;
    engine.accounts.tacho_driving_time = 540;
    // Makes the next tick book one minute; with nothing remembered it would book none and driving
    // would stay at 540.
    engine.runtime.prev_game_minutes = kGm;
    engine.CountingTick(kGm + 1, kMoving);
    // No minute has passed, but driving still stands at 541, the value that earned the mark. It
    // must not earn another.
    engine.CountingTick(kGm + 1, kMoving);
    EXPECT_EQ(engine.accounts.tacho_driving_time, 541);
    EXPECT_EQ(engine.accounts.ext_driving_hours_per_week, "*");
    EXPECT_EQ(engine.runtime.last_mark_minute, kGm + 1);
}

TEST(AdvanceAccounts, MinutesWhileInactiveAreNeverBooked) {
    Engine engine;
    // Takes the clock, so that the minutes that follow would count if they were booked.
    engine.CountingTick(kGm, kStanding);
    for (std::uint32_t minute = 1; minute <= 30; ++minute) {
        // Each of these moves the remembered minute on, up to kGm + 30, so the counting tick below
        // finds no time elapsed.
        engine.InactiveTick(kGm + minute);
    }
    engine.CountingTick(kGm + 30, kStanding);
    EXPECT_EQ(engine.runtime.elapsed_minutes, 0);
    EXPECT_EQ(engine.accounts.tacho_pause_time, 0);
}

// No game window in front: the tick ends before any of this runs, so nothing is remembered.
TEST(AdvanceAccounts, MinutesWithoutAGameWindowAreBookedByTheNextCountingTick) {
    Engine engine;
    engine.CountingTick(kGm, kStanding);
    // Nothing ran in between, so the remembered minute is still kGm and all 30 minutes are booked
    // at once, as rest because this tick stands.
    engine.CountingTick(kGm + 30, kStanding);
    EXPECT_EQ(engine.runtime.elapsed_minutes, 30);
    EXPECT_EQ(engine.accounts.tacho_pause_time, 30);
}

TEST(AdvanceAccounts, ResetIsMadeAndItsSoundPlaysWithoutThePlugin) {
    Engine engine;
    // Undoes what the Engine constructor set up, before any line has been sent.
    engine.fake.removePlugin();
    engine.accounts.tacho_driving_time = 300;
    // One minute short of the daily rest of 660, so the single tick below completes it.
    engine.accounts.tacho_pause_time = 659;
    engine.runtime.prev_game_minutes = kGm;
    engine.Advance(kGm + 1, kStanding);
    EXPECT_EQ(engine.accounts.tacho_driving_time, 0);
    EXPECT_TRUE(engine.fake.gameLines.empty());
    // Looks at the sound player itself, as the sound must not depend on the line reaching the
    // game.
    EXPECT_EQ(engine.fake.sound.played, std::vector<std::string>{"sound_reset.wav 0"});
}

// A stretch of a drive for the break: counting ticks one game minute apart unless its kind says
// otherwise.
struct Leg {
    // How the clock moves during a leg and whether ticks happen meanwhile, which decides what gets
    // booked.
    enum class Kind {
        Ticks,   // one counting tick per game minute at `speed`
        Sleep,   // the game's sleep: the clock jumps `minutes` in one standing tick
        Paused,  // the game paused (`active` 0): one tick per minute, nothing booked
        Away,    // no game window in front: the clock moves on without a tick
    };
    // Game minutes, the same unit for every kind.
    int minutes;
    // Matters for Ticks only: RunLegs uses the standing speed for Sleep and no speed at all for
    // Paused and Away.
    float speed = kStanding;
    Kind kind = Kind::Ticks;
};
// One minute is booked per tick, so Drive(270) on its own brings the break account to 270.
Leg Drive(int minutes) {
    return {minutes, kMoving};
}
// Booked minute by minute, so a long stop passes each threshold in its own tick: 660 minutes
// announce the break at 45 and the day at 660.
Leg Stand(int minutes) {
    return {minutes};
}
// Passes all thresholds in a single tick, which changes what is heard: 700 minutes announce the
// day but not the break.
Leg Sleep(int minutes) {
    return {minutes, kStanding, Leg::Kind::Sleep};
}
Leg Paused(int minutes) {
    return {minutes, kStanding, Leg::Kind::Paused};
}
// The speed of the leg that follows decides how these minutes are booked, as its first tick covers
// them too.
Leg Away(int minutes) {
    return {minutes, kStanding, Leg::Kind::Away};
}

// Drives from empty accounts, with the EU preset unless a row says USA; the break switched on
// unless a row switches it off.
struct BreakDrive {
    // Also the test name, so it has to be unique and without spaces.
    const char* name;
    std::vector<Leg> legs;
    double breakDriving;  // the account at the end
    // Whether a first part of a split break is still waiting for its second when the drive ends.
    bool firstPart = false;
    // All lines and sounds of the whole drive in order; empty means that nothing may be heard.
    std::vector<std::string> heard = {};
    bool usa = false;
    // Off silences the break but does not stop its account: a 45-minute stop still clears it.
    bool breakOn = true;
};

void PrintTo(const BreakDrive& c, std::ostream* os) {
    *os << c.name;
}

// Plays the legs one after another on a single clock. It starts at kGm again on each call, so an
// engine should be run through it once.
void RunLegs(Engine& engine, const std::vector<Leg>& legs) {
    std::uint32_t gm = kGm;
    engine.CountingTick(gm, kMoving);  // the first tick only takes the clock
    for (const Leg& leg : legs) {
        const auto minutes = static_cast<std::uint32_t>(leg.minutes);
        switch (leg.kind) {
            case Leg::Kind::Ticks:
                // The clock moves before the tick, so the first tick of a leg is one minute after
                // the end of the leg before and no minute is booked twice.
                for (std::uint32_t i = 0; i < minutes; ++i) {
                    engine.CountingTick(++gm, leg.speed);
                }
                break;
            case Leg::Kind::Sleep:
                // One tick for the whole span, as the game's clock jumps over a sleep.
                gm += minutes;
                engine.CountingTick(gm, kStanding);
                break;
            case Leg::Kind::Paused:
                for (std::uint32_t i = 0; i < minutes; ++i) {
                    // The remembered minute follows the clock, so a pause neither lengthens a stop
                    // nor ends it: 30 standing, 20 paused and 10 standing make a stop of 40.
                    engine.InactiveTick(++gm);
                }
                break;
            case Leg::Kind::Away:
                // The engine is not told. After 20 minutes standing and 24 away, the next standing
                // tick books 24 + 1 = 25, which makes the 45 of a full break. Followed by driving
                // instead, 30 minutes away and 5 ticks add 35 to the driving.
                gm += minutes;
                break;
        }
    }
}

// No shared state is needed, since each row starts with a new Engine.
class BreakDrives : public ::testing::TestWithParam<BreakDrive> {};

TEST_P(BreakDrives, KeepTheDrivingSinceTheLastBreak) {
    const BreakDrive& c = GetParam();
    Engine engine;
    if (c.usa) {
        // Replaces the limits before the first tick, so the whole drive runs under one set of
        // rules.
        SetLimits(engine.settings, kUsaLimits);
    }
    engine.settings.use_break_time = c.breakOn ? "1" : "0";
    RunLegs(engine, c.legs);
    EXPECT_EQ(engine.accounts.tacho_break_driving_time, c.breakDriving);
    // Checked beside the minutes, because 110 minutes with a first part behind them need a shorter
    // second stop than 110 without.
    EXPECT_EQ(engine.accounts.tacho_break_first_part, c.firstPart);
    EXPECT_EQ(engine.Announcements(), c.heard);
}

// Defined before the table, whose rows copy it while they are being initialized.
const std::vector<std::string> kBreakReset = {kBreakLine, kResetSound};

// A break is one stop of 45 minutes, or one of at least 15 followed by one of at least 30, in that
// order. So 100 driven, 15 stopped, 60 driven and 30 stopped clears the account, and the last 5
// leave 5. With the 30 first and the 15 second nothing is cleared: 100 + 60 + 5 = 165. Two stops
// of 14 and 31 give only a first part. With the USA limits a single stop of 30 is needed, and 15
// and 29 do not add up.
const BreakDrive kBreakDrives[] = {
    {.name = "ContinuousDriving", .legs = {Drive(270)}, .breakDriving = 270},
    {.name = "FortyFiveMinuteStop",
     .legs = {Drive(200), Stand(45), Drive(10)},
     .breakDriving = 10,
     .heard = kBreakReset},
    {.name = "FifteenThenThirty",
     .legs = {Drive(100), Stand(15), Drive(60), Stand(30), Drive(5)},
     .breakDriving = 5,
     .heard = kBreakReset},
    // The 30 is a first part; the 15 after it completes nothing.
    {.name = "ThirtyThenFifteenIsNoBreak",
     .legs = {Drive(100), Stand(30), Drive(60), Stand(15), Drive(5)},
     .breakDriving = 165,
     .firstPart = true},
    {.name = "FourteenThenThirtyOneIsNoBreak",
     .legs = {Drive(100), Stand(14), Drive(10), Stand(31), Drive(5)},
     .breakDriving = 115,
     .firstPart = true},
    {.name = "FourteenIsNoFirstPart",
     .legs = {Drive(100), Stand(14), Drive(10)},
     .breakDriving = 110},
    {.name = "FortyFourThenDriving",
     .legs = {Drive(100), Stand(44), Drive(20)},
     .breakDriving = 120,
     .firstPart = true},
    // The break reset comes at the 45th minute of the stop, the daily one at the 660th.
    {.name = "DailyRestInBetween",
     .legs = {Drive(200), Stand(660), Drive(30)},
     .breakDriving = 30,
     .heard = {kBreakLine, kResetSound, kDayLine, kResetSound}},
    // A rest put together by the break rule ends the period on a stop of 30: no line of its own.
    {.name = "SplitDailyRestEndsThePeriodSilently",
     .legs = {Drive(100), Stand(630), Drive(10), Stand(30)},
     .breakDriving = 0,
     .heard = {kBreakLine, kResetSound, kDayLine, kResetSound}},
    {.name = "GamesSleepIsAStop",
     .legs = {Drive(200), Sleep(300), Drive(10)},
     .breakDriving = 10,
     .heard = kBreakReset},
    {.name = "GamesSleepOverADailyRestSaysOnlyTheDay",
     .legs = {Drive(200), Sleep(700), Drive(10)},
     .breakDriving = 10,
     .heard = {kDayLine, kResetSound}},
    {.name = "UsaThirtyAfterEightHours",
     .legs = {Drive(480), Stand(30), Drive(10)},
     .breakDriving = 10,
     .heard = kBreakReset,
     .usa = true},
    {.name = "UsaHasNoSplit",
     .legs = {Drive(100), Stand(15), Drive(10), Stand(29), Drive(10)},
     .breakDriving = 120,
     .usa = true},
    // Off, the account is kept for the moment it is switched on, but says nothing.
    {.name = "SwitchedOffKeepsTheAccountSilently",
     .legs = {Drive(200), Stand(45), Drive(10), Stand(20), Drive(5)},
     .breakDriving = 15,
     .firstPart = true,
     .breakOn = false},
    // Which minutes of standing make a stop: those booked as rest since the vehicle last moved.
    {.name = "PausedMinutesAreNoStop",
     .legs = {Drive(100), Stand(30), Paused(20), Stand(10), Drive(5)},
     .breakDriving = 105,
     .firstPart = true},
    {.name = "MinutesAwayBookedStandingAreStop",
     .legs = {Drive(100), Stand(20), Away(24), Stand(1), Drive(5)},
     .breakDriving = 5,
     .heard = kBreakReset},
    {.name = "MinutesAwayBookedMovingAreDriving",
     .legs = {Drive(100), Stand(20), Away(30), Drive(5)},
     .breakDriving = 135,
     .firstPart = true},
    {.name = "CrawlingIsStanding",
     .legs = {Drive(100), {45, 0.99F}, Drive(5)},
     .breakDriving = 5,
     .heard = kBreakReset},
    // The stop of 30 ends at the minute at 1 km/h: a first part, which the 15 does not complete.
    {.name = "OneKmhEndsTheStop",
     .legs = {Drive(100), Stand(30), {1, 1.0F}, Stand(15), Drive(5)},
     .breakDriving = 106,
     .firstPart = true},
    // The rest of 50 that the break rule carries over the 5 minutes of driving is two stops of
    // 25 for the break: a first part and too short a second.
    {.name = "RestCarriedByTheBreakRuleJoinsNoStops",
     .legs = {Drive(100), Stand(25), Drive(5), Stand(25), Drive(5)},
     .breakDriving = 110,
     .firstPart = true},
};

// GoogleTest expands the rows when it registers the tests, after the table above has been
// initialized.
INSTANTIATE_TEST_SUITE_P(Break, BreakDrives, ::testing::ValuesIn(kBreakDrives),
                         [](const auto& row) { return std::string(row.param.name); });

// The stop length lives in the runtime, which starts empty, so ResumeBreakStop rebuilds it from
// the two accounts that tell whether the pause was one single stop.
TEST(AdvanceAccounts, AStopGoesOnAfterARestartUnlessDrivingWasCarriedIntoIt) {
    struct Case {
        const char* name;
        double pause;
        // Minutes driven since the rest began. Above 0 the pause is made of several stops, and the
        // length of the last one is no longer known, so the stop starts from 0.
        double small;
        double stop;
    };
    // The first two cases have the same pause of 30 and differ only in the driving carried, 0
    // against 12; that alone turns the result from 30 to 0.
    const Case cases[] = {
        {.name = "one stop", .pause = 30, .small = 0, .stop = 30},
        {.name = "rest carried over driving", .pause = 30, .small = 12, .stop = 0},
        {.name = "driving", .pause = 0, .small = 0, .stop = 0},
    };
    for (const Case& c : cases) {
        TachoAccounts accounts;
        accounts.tacho_pause_time = c.pause;
        accounts.tacho_small_driving_time = c.small;
        TachoRuntime runtime;
        ResumeBreakStop(accounts, runtime);
        // The name is added to the message because the cases share one test, and a failure would
        // not otherwise say which of them it was.
        EXPECT_EQ(runtime.break_stop_minutes, c.stop) << c.name;
    }
}

}  // namespace
}  // namespace drovana
