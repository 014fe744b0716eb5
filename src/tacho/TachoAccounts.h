#pragma once

#include <cstdint>
#include <string>

namespace drovana {

// Driving and rest accounts in game minutes, persisted in config.cfg.
struct TachoAccounts {
    double tacho_driving_time = 0.0;
    double tacho_week_driving_time = 0.0;
    double tacho_twoweek_driving_time = 0.0;
    double tacho_pause_time = 0.0;
    double tacho_small_driving_time = 0.0;
    double tacho_newshift_time = 0.0;        // game-clock stamp; 0 means not yet set
    double tacho_newweek_time = 0.0;         // game-clock stamp; 0 means not yet set
    std::string ext_driving_hours_per_week;  // one "*" per started extra hour this week
    double tacho_break_driving_time = 0.0;   // driving since the last break or rest
    bool tacho_break_first_part = false;     // the first part of a split break is taken
};

// The engine's unsaved values, all 0 at start.
struct TachoRuntime {
    std::uint32_t prev_game_minutes = 0;
    std::int64_t elapsed_minutes = 0;
    std::uint32_t last_mark_minute = 0;
    std::int32_t overspeed_ticks = 0;
    float announced_limit_kmh = 0.0F;
    // The minutes booked as rest since the vehicle last moved: the stop a break is made of.
    double break_stop_minutes = 0.0;
};

}  // namespace drovana
