#pragma once

#include <cmath>

namespace drovana {

// The vehicle moves at 1 km/h or more in either direction; NaN counts as standing.
inline bool VehicleMoves(float speedKmh) {
    return std::fabs(speedKmh) >= 1.0F;
}

}  // namespace drovana
