#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace drovana {

// Limits and switches, each named by its key in config.cfg; the defaults apply without a file.
struct TachoSettings {
    std::string hotkey_tacho = "[123]";
    std::int32_t max_driving_time = 540;
    std::int32_t max_week_driving_time = 3360;
    std::int32_t max_twoweek_driving_time = 5400;
    std::int32_t sleeping_time = 660;
    std::int32_t sleeping_week_time = 2700;
    std::int32_t max_break_driving_time = 270;  // driving allowed before a break
    std::int32_t break_time = 45;               // a stop at least this long is a break
    std::int32_t break_first_part_time = 15;    // first part of a split break; 0: no split
    std::string use_newshift_time = "0";
    std::string use_newweek_time = "1";
    std::string show_remaining_time = "1";
    std::string use_speed_warning = "1";
    std::string use_speed_limit_changing = "1";
    std::string use_break_time = "0";
    std::int32_t allowed_overspeed = 0;
    std::int32_t alert_time = 80;
    std::int32_t alert_time_period = 20;
    // The page for a second screen: off until the player turns it on; the token is made at the
    // first turn-on.
    std::string web_view = "0";
    std::int32_t web_view_port = 8377;
    std::string web_view_token;
};

// web_view_token: 128 bits from the system's generator, as lower-case hexadecimal.
inline constexpr std::size_t kWebTokenLength = 32;

// The limits of the settings panel's edits, in its order, and their two presets.
inline constexpr std::size_t kLimitCount = 8;
using LimitSet = std::array<std::int32_t, kLimitCount>;
inline constexpr std::array<std::int32_t TachoSettings::*, kLimitCount> kLimitFields = {
    &TachoSettings::max_driving_time,
    &TachoSettings::max_week_driving_time,
    &TachoSettings::max_twoweek_driving_time,
    &TachoSettings::sleeping_time,
    &TachoSettings::sleeping_week_time,
    &TachoSettings::max_break_driving_time,
    &TachoSettings::break_time,
    &TachoSettings::break_first_part_time,
};
inline constexpr LimitSet kEuLimits = {540, 3360, 5400, 660, 2700, 270, 45, 15};
inline constexpr LimitSet kUsaLimits = {840, 3600, 7200, 600, 2040, 480, 30, 0};

inline void SetLimits(TachoSettings& settings, const LimitSet& limits) {
    for (std::size_t i = 0; i < kLimitCount; ++i) {
        settings.*kLimitFields[i] = limits[i];
    }
}

// A switch text is off only when it is exactly "0".
inline bool IsSwitchOn(std::string_view value) {
    return value != "0";
}

}  // namespace drovana
