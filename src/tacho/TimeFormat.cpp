#include "tacho/TimeFormat.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace drovana {
namespace {

constexpr std::array<const char*, 7> kDayNames = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::int64_t kMinutesPerWeek = 10080;

}  // namespace

std::string FormatMinutes(std::int32_t minutes) {
    // 64-bit so that the absolute value of INT32_MIN stays representable.
    const std::int64_t n = minutes;
    const std::int64_t hours = n / 60;
    const std::int64_t rest = n % 60;
    const char* sign = (hours < 0 || rest < 0) ? "-" : "";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%lld:%.2lld", sign,
                  static_cast<long long>(std::llabs(hours)),
                  static_cast<long long>(std::llabs(rest)));
    return buffer;
}

std::string FormatGameTime(std::int32_t gameMinute) {
    const std::int64_t n = gameMinute;
    std::int64_t week = n / kMinutesPerWeek;
    if (n % kMinutesPerWeek > 0) {
        ++week;  // ceiling for positive inputs: the week changes at Monday 00:01
    }
    // Negative minutes (a start set before game minute 0) count back from Monday 00:00 of
    // week 0, so the day index always stays inside the week. Floor division equals the
    // truncating one for n >= 0.
    const auto floorDiv = [](std::int64_t value, std::int64_t divisor) {
        const std::int64_t q = value / divisor;
        return (value % divisor < 0) ? q - 1 : q;
    };
    const auto floorMod = [](std::int64_t value, std::int64_t divisor) {
        const std::int64_t r = value % divisor;
        return r < 0 ? r + divisor : r;
    };
    const std::int64_t day = floorMod(floorDiv(n, 1440), 7);
    const std::int64_t hour = floorMod(floorDiv(n, 60), 24);
    const std::int64_t minute = floorMod(n, 60);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "wk %lld, %s %.2lld:%.2lld", static_cast<long long>(week),
                  kDayNames[static_cast<std::size_t>(day)], static_cast<long long>(hour),
                  static_cast<long long>(minute));
    return buffer;
}

std::int32_t TruncateMinutes(double minutes) {
    if (std::isnan(minutes)) {
        return 0;
    }
    constexpr double kLowest = std::numeric_limits<std::int32_t>::lowest();
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    if (minutes <= kLowest) {
        return std::numeric_limits<std::int32_t>::lowest();
    }
    if (minutes >= kHighest) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(minutes);  // truncates toward zero
}

}  // namespace drovana
