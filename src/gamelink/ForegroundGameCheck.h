#pragma once

#include <optional>
#include <string_view>

#include "platform/ForegroundWindow.h"

namespace drovana {

// The game whose windows a running copy counts: a game's profile counts only its own, a copy
// without a profile both.
enum class Game { Any, Ets2, Ats };

// "ets2" or "ats"; nullopt for any other text.
std::optional<Game> GameNamed(std::string_view name);

// Whether the window in front carries a title of `game` ("Euro Truck Simulator 2" and its
// multiplayer title for Ets2, the two American ones for Ats, all four for Any), compared as
// whole texts, exactly and case-sensitively. The title counts up to its first zero byte and at
// most 255 bytes.
bool IsGameForeground(ForegroundWindow& foreground, Game game = Game::Any);

}  // namespace drovana
