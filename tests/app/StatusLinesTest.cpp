#include "app/StatusLines.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace drovana
