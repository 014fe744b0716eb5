#pragma once

#include <cstdint>
#include <string>

namespace drovana {

// Signed minutes as "%s%d:%.2d": 61 -> "1:01", -1 -> "-0:01".
std::string FormatMinutes(std::int32_t minutes);

// A game-clock minute as "wk %d, %s %.2d:%.2d": 3630 -> "wk 1, Wed 12:30".
std::string FormatGameTime(std::int32_t gameMinute);

// A floating-point minute value cut toward zero to a 32-bit whole number, saturating at the
// ends of the range (NaN gives 0) so that no out-of-range conversion can happen.
std::int32_t TruncateMinutes(double minutes);

}  // namespace drovana
