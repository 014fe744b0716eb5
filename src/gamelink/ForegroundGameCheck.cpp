/*
 * Reads the front window's title once, cuts it to the part that counts and looks it up in a fixed
 * list of titles.
 */
#include "gamelink/ForegroundGameCheck.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace drovana {
namespace {

constexpr std::size_t kMaxTitleBytes = 255;

constexpr std::array<std::string_view, 4> kGameTitles = {
    "Euro Truck Simulator 2",
    "American Truck Simulator",
    "Euro Truck Simulator 2 Multiplayer",
    "American Truck Simulator Multiplayer",
};

}  // namespace

bool IsGameForeground(ForegroundWindow& foreground) {
    const std::string raw = foreground.foregroundTitle();
    std::string_view title(raw);
    // Without a zero byte find returns npos, the largest size, so min picks 255.
    title = title.substr(0, std::min(title.find('\0'), kMaxTitleBytes));
    if (title.empty()) {
        return false;
    }
    return std::find(kGameTitles.begin(), kGameTitles.end(), title) != kGameTitles.end();
}

}  // namespace drovana
