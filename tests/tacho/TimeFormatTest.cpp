#include "tacho/TimeFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace drovana {
namespace {

constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

struct MinuteText {
    std::int32_t minutes;
    const char* text;
};

TEST(FormatMinutes, WritesSignedHoursAndTwoDigitMinutes) {
    const MinuteText cases[] = {
        {0, "0:00"},
        {59, "0:59"},
        {60, "1:00"},
        {61, "1:01"},
        {1439, "23:59"},
        {1440, "24:00"},
        {10080, "168:00"},
        {-1, "-0:01"},
        {-59, "-0:59"},
        {-60, "-1:00"},
        {-61, "-1:01"},
        {kMax32, "35791394:07"},
        {kMin32, "-35791394:08"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatMinutes(c.minutes), c.text) << c.minutes;
    }
}

TEST(FormatGameTime, WritesWeekDayAndTimeOfDay) {
    const MinuteText cases[] = {
        {0, "wk 0, Mon 00:00"},     {59, "wk 1, Mon 00:59"},          {60, "wk 1, Mon 01:00"},
        {1439, "wk 1, Mon 23:59"},  {1440, "wk 1, Tue 00:00"},        {3630, "wk 1, Wed 12:30"},
        {10080, "wk 1, Mon 00:00"}, {10081, "wk 2, Mon 00:01"},       {8639, "wk 1, Sat 23:59"},
        {10079, "wk 1, Sun 23:59"}, {kMax32, "wk 213045, Mon 02:07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatGameTime(c.minutes), c.text) << c.minutes;
    }
}

// A start before game minute 0 counts back from Monday 00:00 of week 0.
TEST(FormatGameTime, NegativeMinutesCountBackIntoThePreviousDays) {
    const MinuteText cases[] = {
        {-1, "wk 0, Sun 23:59"},           {-60, "wk 0, Sun 23:00"},
        {-1440, "wk 0, Sun 00:00"},        {-1441, "wk 0, Sat 23:59"},
        {-10080, "wk -1, Mon 00:00"},      {-10081, "wk -1, Sun 23:59"},
        {kMin32, "wk -213044, Sun 21:52"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatGameTime(c.minutes), c.text) << c.minutes;
    }
}

TEST(TruncateMinutes, CutsTowardZeroAndSaturates) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        double minutes;
        std::int32_t whole;
    } cases[] = {
        {0.0, 0},
        {59.9, 59},
        {-0.9, 0},
        {-20.5, -20},
        {2147483647.0, kMax32},
        {2147483648.0, kMax32},
        {-2147483648.0, kMin32},
        {-2147483649.0, kMin32},
        {1e300, kMax32},
        {kInf, kMax32},
        {-kInf, kMin32},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TruncateMinutes(c.minutes), c.whole) << c.minutes;
    }
}

}  // namespace
}  // namespace drovana
