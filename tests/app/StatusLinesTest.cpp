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
        {"Whole", 90, 90, "One week drive time: 1:30 (56:00)",
         "Two weeks drive time: 1:30 (90:00)"},
        {"EvenHalf", 90.5, 90.5, "One week drive time: 1:30 (56:00)",
         "Two weeks drive time: 1:30 (90:00)"},
        {"OddHalf", 91.5, 91.5, "One week drive time: 1:31 (56:00)",
         "Two weeks drive time: 1:32 (90:00)"},
        {"BelowHalf", 91.4, 91.4, "One week drive time: 1:31 (56:00)",
         "Two weeks drive time: 1:31 (90:00)"},
        {"AboveHalf", 90.6, 90.6, "One week drive time: 1:30 (56:00)",
         "Two weeks drive time: 1:31 (90:00)"},
        {"NegativeHalf", -0.5, -1.5, "One week drive time: 0:00 (56:00)",
         "Two weeks drive time: -0:02 (90:00)"},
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
