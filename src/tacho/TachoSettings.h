#pragma once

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
    std::string use_newshift_time = "0";
    std::string use_newweek_time = "1";
    std::string show_remaining_time = "1";
    std::string use_speed_warning = "1";
    std::string use_speed_limit_changing = "1";
    std::int32_t allowed_overspeed = 0;
    std::int32_t alert_time = 80;
    std::int32_t alert_time_period = 20;
};

// A switch text is off only when it is exactly "0".
inline bool IsSwitchOn(std::string_view value) {
    return value != "0";
}

}  // namespace drovana
