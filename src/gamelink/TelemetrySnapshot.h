#pragma once

#include <cstdint>

namespace drovana {

// The game values of the current tick; a failed read leaves them as they were.
struct TelemetrySnapshot {
    std::uint8_t active = 0;
    std::uint32_t game_minutes = 0;
    float speed_kmh = 0.0F;
    float speed_limit_kmh = 0.0F;
};

}  // namespace drovana
