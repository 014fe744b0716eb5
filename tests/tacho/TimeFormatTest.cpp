/*
 * Checks the conversion of game minutes into text and of fractional minutes into whole ones.
 * FormatMinutes writes a signed duration, FormatGameTime a week, weekday and time of day, and
 * TruncateMinutes turns a double into a 32-bit count. The functions are tested separately, with
 * tables that concentrate on zero, negative values and both ends of the 32-bit range.
 */
#include "tacho/TimeFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace drovana {
namespace {

// Its positive counterpart does not fit into 32 bits, so a formatter that simply negates its input
// would overflow here.
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

struct MinuteText {
    std::int32_t minutes;
    const char* text;
};

TEST(FormatMinutes, WritesSignedHoursAndTwoDigitMinutes) {
    // The sign has to be written separately from the hours: for -59 the hours are 0 and would lose
    // it. The largest value, 2147483647, is 35791394 hours and 7 minutes.
    const MinuteText cases[] = {
        {.minutes = 0, .text = "0:00"},
        {.minutes = 59, .text = "0:59"},
        {.minutes = 60, .text = "1:00"},
        {.minutes = 61, .text = "1:01"},
        {.minutes = 1439, .text = "23:59"},
        {.minutes = 1440, .text = "24:00"},
        {.minutes = 10080, .text = "168:00"},
        {.minutes = -1, .text = "-0:01"},
        {.minutes = -59, .text = "-0:59"},
        {.minutes = -60, .text = "-1:00"},
        {.minutes = -61, .text = "-1:01"},
        {.minutes = kMax32, .text = "35791394:07"},
        {.minutes = kMin32, .text = "-35791394:08"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatMinutes(c.minutes), c.text) << c.minutes;
    }
}

TEST(FormatGameTime, WritesWeekDayAndTimeOfDay) {
    // The week number is minutes / 10080 rounded up, so minute 0 is in week 0, minute 10080 still
    // in week 1 and 10081 in week 2. Weekday and time come from the remainder: 3630 is two days
    // and 750 minutes, which gives Wed 12:30.
    const MinuteText cases[] = {
        {.minutes = 0, .text = "wk 0, Mon 00:00"},
        {.minutes = 59, .text = "wk 1, Mon 00:59"},
        {.minutes = 60, .text = "wk 1, Mon 01:00"},
        {.minutes = 1439, .text = "wk 1, Mon 23:59"},
        {.minutes = 1440, .text = "wk 1, Tue 00:00"},
        {.minutes = 3630, .text = "wk 1, Wed 12:30"},
        {.minutes = 10080, .text = "wk 1, Mon 00:00"},
        {.minutes = 10081, .text = "wk 2, Mon 00:01"},
        {.minutes = 8639, .text = "wk 1, Sat 23:59"},
        {.minutes = 10079, .text = "wk 1, Sun 23:59"},
        {.minutes = kMax32, .text = "wk 213045, Mon 02:07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatGameTime(c.minutes), c.text) << c.minutes;
    }
}

// A start before game minute 0 counts back from Monday 00:00 of week 0.
TEST(FormatGameTime, NegativeMinutesCountBackIntoThePreviousDays) {
    // Rounding up still applies, so -1 stays in week 0 and -10080 is the first value in week -1.
    // The remainder has to be brought up to a positive one before the day is looked up: -1 becomes
    // 10079, which is Sun 23:59.
    const MinuteText cases[] = {
        {.minutes = -1, .text = "wk 0, Sun 23:59"},
        {.minutes = -60, .text = "wk 0, Sun 23:00"},
        {.minutes = -1440, .text = "wk 0, Sun 00:00"},
        {.minutes = -1441, .text = "wk 0, Sat 23:59"},
        {.minutes = -10080, .text = "wk -1, Mon 00:00"},
        {.minutes = -10081, .text = "wk -1, Sun 23:59"},
        {.minutes = kMin32, .text = "wk -213044, Sun 21:52"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatGameTime(c.minutes), c.text) << c.minutes;
    }
}

TEST(TruncateMinutes, CutsTowardZeroAndSaturates) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // Converting a double that is out of range to an integer is undefined in C++, so the limits
    // have to be checked before the cast. 2147483648.0 is the first value too large and gives the
    // maximum; NaN, which no range comparison catches, gives 0.
    const struct {
        double minutes;
        std::int32_t whole;
    } cases[] = {
        {.minutes = 0.0, .whole = 0},
        {.minutes = 59.9, .whole = 59},
        {.minutes = -0.9, .whole = 0},
        {.minutes = -20.5, .whole = -20},
        {.minutes = 2147483647.0, .whole = kMax32},
        {.minutes = 2147483648.0, .whole = kMax32},
        {.minutes = -2147483648.0, .whole = kMin32},
        {.minutes = -2147483649.0, .whole = kMin32},
        {.minutes = 1e300, .whole = kMax32},
        {.minutes = kInf, .whole = kMax32},
        {.minutes = -kInf, .whole = kMin32},
        {.minutes = std::nan(""), .whole = 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TruncateMinutes(c.minutes), c.whole) << c.minutes;
    }
}

}  // namespace
}  // namespace drovana
