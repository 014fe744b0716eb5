/*
 * Checks which foreground window titles IsGameForeground accepts as a running truck simulator.
 * Each table row becomes one test: its title goes into the fake platform's foreground window, and
 * the answer for the row's counted game is compared with the expected one. The rows cover both
 * games with and without the multiplayer suffix, the split between the games, and near misses in
 * case, spacing, length and zero bytes.
 */
#include "gamelink/ForegroundGameCheck.h"

#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"

namespace drovana {
namespace {

struct TitleCase {
    const char* name;
    // Two rows hold zero bytes inside the title, so they build the string with an explicit length;
    // a plain conversion from a literal would stop at the first zero byte.
    std::string title;
    bool game;
    Game counted = Game::Any;  // the game whose windows count
};

class IsGameForegroundTitles : public testing::TestWithParam<TitleCase> {};

TEST_P(IsGameForegroundTitles, MatchesWholeTitlesExactly) {
    fake::FakePlatform fake;
    fake.foreground.title = GetParam().title;
    EXPECT_EQ(IsGameForeground(fake.foreground, GetParam().counted), GetParam().game);
}

// A title counts only up to its first zero byte. EndsAtFirstZeroByte has 24 bytes, the 22 of the
// title, a zero and an x, and still matches; with the zero in front nothing is left to match.
// LongerThan255Bytes has 22 + 300 = 322 bytes and must not match by losing its spaces.
const TitleCase kIsGameForegroundTitlesCases[] = {
    {.name = "Europe", .title = "Euro Truck Simulator 2", .game = true},
    {.name = "America", .title = "American Truck Simulator", .game = true},
    {.name = "EuropeMultiplayer", .title = "Euro Truck Simulator 2 Multiplayer", .game = true},
    {.name = "AmericaMultiplayer", .title = "American Truck Simulator Multiplayer", .game = true},
    // A game's profile counts only its own game's windows.
    {.name = "EuropeForEurope",
     .title = "Euro Truck Simulator 2",
     .game = true,
     .counted = Game::Ets2},
    {.name = "EuropeMultiplayerForEurope",
     .title = "Euro Truck Simulator 2 Multiplayer",
     .game = true,
     .counted = Game::Ets2},
    {.name = "AmericaForEurope",
     .title = "American Truck Simulator",
     .game = false,
     .counted = Game::Ets2},
    {.name = "AmericaMultiplayerForEurope",
     .title = "American Truck Simulator Multiplayer",
     .game = false,
     .counted = Game::Ets2},
    {.name = "AmericaForAmerica",
     .title = "American Truck Simulator",
     .game = true,
     .counted = Game::Ats},
    {.name = "AmericaMultiplayerForAmerica",
     .title = "American Truck Simulator Multiplayer",
     .game = true,
     .counted = Game::Ats},
    {.name = "EuropeForAmerica",
     .title = "Euro Truck Simulator 2",
     .game = false,
     .counted = Game::Ats},
    {.name = "EuropeMultiplayerForAmerica",
     .title = "Euro Truck Simulator 2 Multiplayer",
     .game = false,
     .counted = Game::Ats},
    {.name = "LowerCase", .title = "euro truck simulator 2", .game = false},
    {.name = "TrailingSpace", .title = "Euro Truck Simulator 2 ", .game = false},
    {.name = "LeadingSpace", .title = " Euro Truck Simulator 2", .game = false},
    {.name = "PartOfTitle", .title = "Euro Truck Simulator", .game = false},
    {.name = "OwnWindow", .title = "Drovana", .game = false},
    {.name = "NoWindow", .title = "", .game = false},
    {.name = "EndsAtFirstZeroByte",
     .title = std::string("Euro Truck Simulator 2\0x", 24),
     .game = true},
    {.name = "LeadingZeroByte",
     .title = std::string("\0Euro Truck Simulator 2", 23),
     .game = false},
    {.name = "LongerThan255Bytes",
     .title = "Euro Truck Simulator 2" + std::string(300, ' '),
     .game = false},
};

// The row's name becomes part of the test's name, so it must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, IsGameForegroundTitles,
                         testing::ValuesIn(kIsGameForegroundTitlesCases),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace drovana
