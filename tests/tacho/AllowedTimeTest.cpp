/*
 * Checks row by row how many minutes of driving EvaluateAllowedTime still allows and which limit
 * it names as the reason. A row gives accounts and switches; the test body turns them into a
 * snapshot, settings and accounts, makes one call and compares the total, the reason and the six
 * remainders. The three remainders that a switch can turn off are filled with marker values first,
 * so a row can also prove that one was left alone. The body builds all its objects afresh, so rows
 * do not depend on their order.
 */
#include "tacho/AllowedTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "gamelink/TelemetrySnapshot.h"
#include "tacho/TachoAccounts.h"
#include "tacho/TachoSettings.h"

namespace drovana {
namespace {

// Shift and week starts are given as minutes before this clock. It has to stay above the largest
// distance in the table, so that starts remain positive: 50000 - 9000 = 41000.
constexpr std::uint32_t kGm = 50000;
// Remainders that an evaluation with its switch off must leave as they were.
constexpr double kOldShiftRemaining = 12345;
// Differs from the other two markers, so a value stored in the wrong field shows up in the
// comparison.
constexpr double kOldWeekendRemaining = 23456;
constexpr double kOldBreakRemaining = 34567;

// Rows fill this by position, so the order of the fields is part of the table: {240, 160, 100,
// 380, 640} reads day, week, two weeks, shift, weekend. Swapped values would still compile.
struct Remainders {
    double day;
    double week;
    double twoweek;
    double shift;
    double weekend;
    // Rows that leave this out have the break switched off and expect the marker back untouched.
    double breakLeft = kOldBreakRemaining;
};

// Accounts a row does not name: week 1000, two-week 2000, shift start gm - 100, week start
// gm - 1000, rest 0.
struct AllowedCase {
    const char* name;
    double driving;
    double week = 1000;
    double twoweek = 2000;
    // A long enough rest takes a passed end out of the competition without changing its stored
    // remainder: with 700 minutes of rest a shift remainder of -720 is kept, yet 540 minutes are
    // allowed.
    double pause = 0;
    // The expected shift remainder is 1440 - 660 = 780 less this: 700 leaves 80, 1500 gives -720.
    double shiftStartAgo = 100;
    // The expected weekend remainder is 8640 less this: 8600 leaves 40, 9000 gives -360.
    double weekStartAgo = 1000;
    // The switches are texts, not booleans: "0" is off, and a row with "yes" holds that other text
    // to mean on.
    const char* useNewshift = "1";
    const char* useNewweek = "1";
    double breakDriving = 0;
    const char* useBreak = "0";
    double allowed = 0;
    const char* reason = "";
    Remainders remainders{};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AllowedCase. Without it a failure would print the raw bytes of the row.
void PrintTo(const AllowedCase& c, std::ostream* os) {
    *os << c.name;
}

class EvaluateAllowedTimeTable : public ::testing::TestWithParam<AllowedCase> {};

// EU preset limits: 540, 3360, 5400; sleeping_time 660, sleeping_week_time 2700.
TEST_P(EvaluateAllowedTimeTable, PicksTheSmallestCandidate) {
    const AllowedCase& c = GetParam();
    TachoSettings settings;
    settings.use_newshift_time = c.useNewshift;
    settings.use_newweek_time = c.useNewweek;
    settings.use_break_time = c.useBreak;
    TachoAccounts accounts;
    accounts.tacho_driving_time = c.driving;
    accounts.tacho_week_driving_time = c.week;
    accounts.tacho_twoweek_driving_time = c.twoweek;
    accounts.tacho_pause_time = c.pause;
    accounts.tacho_newshift_time = kGm - c.shiftStartAgo;
    accounts.tacho_newweek_time = kGm - c.weekStartAgo;
    accounts.tacho_break_driving_time = c.breakDriving;
    TelemetrySnapshot snapshot;
    snapshot.game_minutes = kGm;
    AllowedTime allowed;
    // Written before the call: finding the same value afterwards shows that the switched-off
    // evaluation did not store anything here.
    allowed.shift_remaining = kOldShiftRemaining;
    allowed.weekend_remaining = kOldWeekendRemaining;
    allowed.break_remaining = kOldBreakRemaining;

    EvaluateAllowedTime(snapshot, settings, accounts, allowed);

    // Exact comparison of doubles works because the rows use whole minutes, which a double holds
    // without rounding.
    EXPECT_EQ(allowed.allowed_minutes, c.allowed);
    EXPECT_EQ(allowed.limit_reason, c.reason);
    EXPECT_EQ(allowed.day_remaining, c.remainders.day);
    EXPECT_EQ(allowed.week_remaining, c.remainders.week);
    EXPECT_EQ(allowed.twoweek_remaining, c.remainders.twoweek);
    EXPECT_EQ(allowed.shift_remaining, c.remainders.shift);
    EXPECT_EQ(allowed.weekend_remaining, c.remainders.weekend);
    EXPECT_EQ(allowed.break_remaining, c.remainders.breakLeft);
}

// In the first row the candidates are 540 - 300 = 240, 3360 - 3200 = 160, 5400 - 5300 = 100, 780 -
// 400 = 380 and 8640 - 8000 = 640, so the two-week limit wins with 100. On a tie the day keeps the
// reason. Designated initializers must follow the order in which AllowedCase declares its fields.
const AllowedCase kAllowedCases[] = {
    {.name = "TwoWeekMaximumIsTheSmallest",
     .driving = 300,
     .week = 3200,
     .twoweek = 5300,
     .shiftStartAgo = 400,
     .weekStartAgo = 8000,
     .allowed = 100,
     .reason = kReasonTwoWeeks,
     .remainders = {240, 160, 100, 380, 640}},
    {.name = "TieOfDayAndWeekStaysWithTheDay",
     .driving = 440,
     .week = 3260,
     .twoweek = 1000,
     .allowed = 100,
     .reason = kReasonFullDay,
     .remainders = {100, 100, 4400, 680, 7640}},
    {.name = "TieOfDayAndShiftStaysWithTheDay",
     .driving = 240,
     .shiftStartAgo = 480,
     .allowed = 300,
     .reason = kReasonFullDay,
     .remainders = {300, 2360, 3400, 300, 7640}},
    {.name = "EndOfShiftIsTheSmallest",
     .driving = 200,
     .shiftStartAgo = 700,
     .allowed = 80,
     .reason = kReasonEndOfShift,
     .remainders = {340, 2360, 3400, 80, 7640}},
    {.name = "PassedShiftEndIsStoredButLiftedByTheDailyRest",
     .driving = 0,
     .pause = 700,
     .shiftStartAgo = 1500,
     .allowed = 540,
     .reason = kReasonFullDay,
     .remainders = {540, 2360, 3400, -720, 7640}},
    {.name = "EndOfWeekIsTheSmallest",
     .driving = 100,
     .weekStartAgo = 8600,
     .allowed = 40,
     .reason = kReasonEndOfWeek,
     .remainders = {440, 2360, 3400, 680, 40}},
    {.name = "PassedWeekEndIsStoredButLiftedByTheWeeklyRest",
     .driving = 0,
     .week = 0,
     .pause = 2700,
     .weekStartAgo = 9000,
     .allowed = 540,
     .reason = kReasonFullDay,
     .remainders = {540, 3360, 3400, 680, -360}},
    {.name = "DailyMaximumExceededGivesANegativeTime",
     .driving = 560,
     .allowed = -20,
     .reason = kReasonFullDay,
     .remainders = {-20, 2360, 3400, 680, 7640}},
    {.name = "SwitchedOffEndsNeitherCompeteNorChange",
     .driving = 0,
     .shiftStartAgo = 5000,
     .weekStartAgo = 9000,
     .useNewshift = "0",
     .useNewweek = "0",
     .allowed = 540,
     .reason = kReasonFullDay,
     .remainders = {540, 2360, 3400, kOldShiftRemaining, kOldWeekendRemaining}},
    {.name = "AnySwitchTextOtherThanZeroIsOn",
     .driving = 200,
     .shiftStartAgo = 700,
     .useNewshift = "yes",
     .useNewweek = "",
     .allowed = 80,
     .reason = kReasonEndOfShift,
     .remainders = {340, 2360, 3400, 80, 7640}},
    // The break (max_break_driving_time 270) competes last, while use_break_time is on.
    {.name = "BreakIsTheSmallest",
     .driving = 200,
     .breakDriving = 200,
     .useBreak = "1",
     .allowed = 70,
     .reason = kReasonBreak,
     .remainders = {340, 2360, 3400, 680, 7640, 70}},
    {.name = "BreakLosesToTheDay",
     .driving = 500,
     .breakDriving = 100,
     .useBreak = "1",
     .allowed = 40,
     .reason = kReasonFullDay,
     .remainders = {40, 2360, 3400, 680, 7640, 170}},
    {.name = "TieOfDayAndBreakStaysWithTheDay",
     .driving = 400,
     .breakDriving = 130,
     .useBreak = "1",
     .allowed = 140,
     .reason = kReasonFullDay,
     .remainders = {140, 2360, 3400, 680, 7640, 140}},
    {.name = "BreakWinsOverTheEndOfShift",
     .driving = 200,
     .shiftStartAgo = 700,
     .breakDriving = 250,
     .useBreak = "1",
     .allowed = 20,
     .reason = kReasonBreak,
     .remainders = {340, 2360, 3400, 80, 7640, 20}},
    {.name = "BreakSwitchedOffNeitherCompetesNorChanges",
     .driving = 300,
     .breakDriving = 300,
     .allowed = 240,
     .reason = kReasonFullDay,
     .remainders = {240, 2360, 3400, 680, 7640}},
};

// The row name becomes part of the test name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(AllowedTime, EvaluateAllowedTimeTable, ::testing::ValuesIn(kAllowedCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace drovana
