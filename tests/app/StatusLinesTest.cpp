/*
 * Checks the status texts in two ways. The first test compares the week and two-week lines with
 * literal texts, to fix how fractions of a minute are rounded. The second changes one figure at a
 * time and compares the kept lines of a StatusLabels object with freshly formatted ones, so a
 * figure that the object fails to notice leaves a stale line and fails the test.
 */
#include "app/StatusLines.h"

#include <gtest/gtest.h>

#include <functional>

namespace drovana {
namespace {

struct WeekLinesCase {
    const char* name;
    double week;
    double twoweek;
    const char* label12;
    const char* label13;
};

// The week line cuts toward zero; the two-week line rounds halves to the even minute.
TEST(UpdateStatusLabels, WritesBothWeekLines) {
    // 91.5 separates the two rules: the week line cuts it to 91 (1:31), the two-week line rounds
    // it to 92 (1:32). 90.5 gives 90 in both, as 90 is the even neighbour. Below zero, -0.5 is cut
    // to 0 and carries no sign, while -1.5 becomes -2 and prints as -0:02, although its hour part
    // is 0.
    const WeekLinesCase cases[] = {
        {.name = "Whole",
         .week = 90,
         .twoweek = 90,
         .label12 = "One week drive time: 1:30 (56:00)",
         .label13 = "Two weeks drive time: 1:30 (90:00)"},
        {.name = "EvenHalf",
         .week = 90.5,
         .twoweek = 90.5,
         .label12 = "One week drive time: 1:30 (56:00)",
         .label13 = "Two weeks drive time: 1:30 (90:00)"},
        {.name = "OddHalf",
         .week = 91.5,
         .twoweek = 91.5,
         .label12 = "One week drive time: 1:31 (56:00)",
         .label13 = "Two weeks drive time: 1:32 (90:00)"},
        {.name = "BelowHalf",
         .week = 91.4,
         .twoweek = 91.4,
         .label12 = "One week drive time: 1:31 (56:00)",
         .label13 = "Two weeks drive time: 1:31 (90:00)"},
        {.name = "AboveHalf",
         .week = 90.6,
         .twoweek = 90.6,
         .label12 = "One week drive time: 1:30 (56:00)",
         .label13 = "Two weeks drive time: 1:31 (90:00)"},
        {.name = "NegativeHalf",
         .week = -0.5,
         .twoweek = -1.5,
         .label12 = "One week drive time: 0:00 (56:00)",
         .label13 = "Two weeks drive time: -0:02 (90:00)"},
    };
    // The defaults supply the limits in brackets: 3360 minutes is 56:00 and 5400 minutes is 90:00.
    const TachoSettings settings;
    for (const auto& c : cases) {
        TachoAccounts accounts;
        accounts.tacho_week_driving_time = c.week;
        accounts.tacho_twoweek_driving_time = c.twoweek;
        const StatusLines lines = UpdateStatusLabels(accounts, settings);
        EXPECT_EQ(lines.label12, c.label12) << c.name;
        EXPECT_EQ(lines.label13, c.label13) << c.name;
    }
}

// One step of the sequence: `make` edits the accounts or settings in place, and `linesChange`
// tells whether the visible text must differ from that of the step before.
struct StatusChange {
    const char* name;
    std::function<void(TachoAccounts&, TachoSettings&)> make;
    bool linesChange;
};

// The kept lines follow every figure they show, and only those: a fraction of a minute that is
// cut off changes nothing.
TEST(StatusLabels, FormatsAgainWhenAShownFigureChanges) {
    // The order matters, because each change stays in force for the later ones. 61.7 changes
    // nothing only because 61 was set just before, and 0.5 rounds to the 0 already shown, while
    // 0.6 then rounds up to 1.
    const StatusChange changes[] = {
        {.name = "rest",
         .make = [](auto& a, auto&) { a.tacho_pause_time = 61; },
         .linesChange = true},
        {.name = "rest, a fraction more",
         .make = [](auto& a, auto&) { a.tacho_pause_time = 61.7; },
         .linesChange = false},
        {.name = "day",
         .make = [](auto& a, auto&) { a.tacho_driving_time = 5; },
         .linesChange = true},
        {.name = "day marks",
         .make = [](auto& a, auto&) { a.ext_driving_hours_per_week = "*"; },
         .linesChange = true},
        {.name = "week",
         .make = [](auto& a, auto&) { a.tacho_week_driving_time = 125; },
         .linesChange = true},
        {.name = "two weeks, half to the even minute",
         .make = [](auto& a, auto&) { a.tacho_twoweek_driving_time = 0.5; },
         .linesChange = false},
        {.name = "two weeks, rounded up",
         .make = [](auto& a, auto&) { a.tacho_twoweek_driving_time = 0.6; },
         .linesChange = true},
        {.name = "not shown",
         .make = [](auto& a, auto&) { a.tacho_small_driving_time = 30; },
         .linesChange = false},
        {.name = "rest limit",
         .make = [](auto&, auto& s) { s.sleeping_time = 600; },
         .linesChange = true},
        {.name = "day limit",
         .make = [](auto&, auto& s) { s.max_driving_time = 600; },
         .linesChange = true},
        {.name = "week limit",
         .make = [](auto&, auto& s) { s.max_week_driving_time = 3000; },
         .linesChange = true},
        {.name = "two weeks limit",
         .make = [](auto&, auto& s) { s.max_twoweek_driving_time = 5000; },
         .linesChange = true},
    };
    TachoAccounts accounts;
    TachoSettings settings;
    StatusLabels labels;
    // The first call fills the kept lines from the untouched defaults, so the first change has
    // something to differ from.
    StatusLines before = labels.Update(accounts, settings);
    for (const StatusChange& change : changes) {
        change.make(accounts, settings);
        const StatusLines& lines = labels.Update(accounts, settings);
        // The uncached function serves as the reference: it formats from the current values and
        // knows nothing of earlier calls.
        const StatusLines expected = UpdateStatusLabels(accounts, settings);
        EXPECT_EQ(lines.label10, expected.label10) << change.name;
        EXPECT_EQ(lines.label11, expected.label11) << change.name;
        EXPECT_EQ(lines.label12, expected.label12) << change.name;
        EXPECT_EQ(lines.label13, expected.label13) << change.name;
        const bool changed = lines.label10 != before.label10 || lines.label11 != before.label11 ||
                             lines.label12 != before.label12 || lines.label13 != before.label13;
        EXPECT_EQ(changed, change.linesChange) << change.name;
        // `before` is a copy of its own, so the next Update cannot alter the texts it is compared
        // with.
        before = lines;
    }
}

}  // namespace
}  // namespace drovana
