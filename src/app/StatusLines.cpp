#include "app/StatusLines.h"

#include <cmath>

#include "tacho/TimeFormat.h"

namespace drovana {

std::int32_t RoundMinutesHalfEven(double minutes) {
    if (!std::isfinite(minutes)) {
        return TruncateMinutes(minutes);
    }
    const double lower = std::floor(minutes);
    const double fraction = minutes - lower;
    double rounded = lower;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0.0)) {
        rounded = lower + 1.0;
    }
    return TruncateMinutes(rounded);
}

StatusLines UpdateStatusLabels(const TachoAccounts& accounts, const TachoSettings& settings) {
    const auto minutes = [](double value) { return FormatMinutes(TruncateMinutes(value)); };
    StatusLines lines;
    lines.label10 = "Rest time: " + minutes(accounts.tacho_pause_time) + " (" +
                    FormatMinutes(settings.sleeping_time) + ")";
    lines.label11 = "Full day drive time: " + minutes(accounts.tacho_driving_time) + " (" +
                    FormatMinutes(settings.max_driving_time) + ")" +
                    accounts.ext_driving_hours_per_week;
    lines.label12 = "One week drive time: " + minutes(accounts.tacho_week_driving_time) + " (" +
                    FormatMinutes(settings.max_week_driving_time) + ")";
    lines.label13 = "Two weeks drive time: " +
                    FormatMinutes(RoundMinutesHalfEven(accounts.tacho_twoweek_driving_time)) +
                    " (" + FormatMinutes(settings.max_twoweek_driving_time) + ")";
    return lines;
}

}  // namespace drovana
