#include "gamelink/ForegroundGameCheck.h"

#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"

namespace drovana {
namespace {

struct TitleCase {
    const char* name;
    std::string title;
    bool game;
};

class IsGameForegroundTitles : public testing::TestWithParam<TitleCase> {};

TEST_P(IsGameForegroundTitles, MatchesWholeTitlesExactly) {
    fake::FakePlatform fake;
    fake.foreground.title = GetParam().title;
    EXPECT_EQ(IsGameForeground(fake.foreground), GetParam().game);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IsGameForegroundTitles,
    testing::Values(
        TitleCase{"Europe", "Euro Truck Simulator 2", true},
        TitleCase{"America", "American Truck Simulator", true},
        TitleCase{"EuropeMultiplayer", "Euro Truck Simulator 2 Multiplayer", true},
        TitleCase{"AmericaMultiplayer", "American Truck Simulator Multiplayer", true},
        TitleCase{"LowerCase", "euro truck simulator 2", false},
        TitleCase{"TrailingSpace", "Euro Truck Simulator 2 ", false},
        TitleCase{"LeadingSpace", " Euro Truck Simulator 2", false},
        TitleCase{"PartOfTitle", "Euro Truck Simulator", false},
        TitleCase{"OwnWindow", "Drovana", false}, TitleCase{"NoWindow", "", false},
        TitleCase{"EndsAtFirstZeroByte", std::string("Euro Truck Simulator 2\0x", 24), true},
        TitleCase{"LeadingZeroByte", std::string("\0Euro Truck Simulator 2", 23), false},
        TitleCase{"LongerThan255Bytes", "Euro Truck Simulator 2" + std::string(300, ' '), false}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace drovana
