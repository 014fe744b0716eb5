/*
 * Ties each known window title to one game in a table, then looks up the front window's title
 * there and checks that row's game against the one asked for.
 */
#include "gamelink/ForegroundGameCheck.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

namespace drovana {
namespace {

constexpr std::size_t kMaxTitleBytes = 255;

struct GameTitle {
    std::string_view title;
    Game game;
};

constexpr std::array<GameTitle, 4> kGameTitles = {{
    {"Euro Truck Simulator 2", Game::Ets2},
    {"American Truck Simulator", Game::Ats},
    {"Euro Truck Simulator 2 Multiplayer", Game::Ets2},
    {"American Truck Simulator Multiplayer", Game::Ats},
}};

}  // namespace

std::optional<Game> GameNamed(std::string_view name) {
    if (name == "ets2") {
        return Game::Ets2;
    }
    if (name == "ats") {
        return Game::Ats;
    }
    return std::nullopt;
}

bool IsGameForeground(ForegroundWindow& foreground, Game game) {
    const std::string raw = foreground.foregroundTitle();
    std::string_view title(raw);
    // Without a zero byte find() gives npos, so min() picks 255, and substr() shortens that to the
    // real length.
    title = title.substr(0, std::min(title.find('\0'), kMaxTitleBytes));
    if (title.empty()) {
        return false;
    }
    return std::any_of(kGameTitles.begin(), kGameTitles.end(), [&](const GameTitle& known) {
        // Any matches each row here; no row carries it itself.
        return known.title == title && (game == Game::Any || game == known.game);
    });
}

}  // namespace drovana
