#pragma once

#include <tuple>

#include "tacho/TachoAccounts.h"
#include "tacho/TachoSettings.h"

namespace drovana::fuzz {

// Every field, for comparing two records with ==. Reals compare as numbers: -0 equals 0, and a
// NaN, which no load may give, equals nothing.
inline auto SettingsValues(const TachoSettings& s) {
    return std::tie(
        s.hotkey_tacho, s.max_driving_time, s.max_week_driving_time, s.max_twoweek_driving_time,
        s.sleeping_time, s.sleeping_week_time, s.use_newshift_time, s.use_newweek_time,
        s.show_remaining_time, s.use_speed_warning, s.use_speed_limit_changing, s.allowed_overspeed,
        s.alert_time, s.alert_time_period, s.use_break_time, s.max_break_driving_time, s.break_time,
        s.break_first_part_time, s.web_view, s.web_view_port, s.web_view_token);
}

inline auto AccountValues(const TachoAccounts& a) {
    return std::tie(a.tacho_driving_time, a.tacho_week_driving_time, a.tacho_twoweek_driving_time,
                    a.tacho_pause_time, a.tacho_small_driving_time, a.tacho_newshift_time,
                    a.tacho_newweek_time, a.ext_driving_hours_per_week, a.tacho_break_driving_time,
                    a.tacho_break_first_part);
}

}  // namespace drovana::fuzz
