#include "hotkeys/HotkeyChord.h"

#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"

namespace drovana {
namespace {

struct ChordCase {
    const char* name;
    std::string hotkey;
    std::set<int> down;
    bool held;
    std::vector<std::string> queries;
};

class IsHotkeyHeldCases : public testing::TestWithParam<ChordCase> {};

TEST_P(IsHotkeyHeldCases, QueriesEachDistinctKeyOnce) {
    fake::FakePlatform fake;
    fake.keys.down = GetParam().down;
    EXPECT_EQ(IsHotkeyHeld(GetParam().hotkey, fake.keys), GetParam().held);
    EXPECT_EQ(fake.log.calls, GetParam().queries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IsHotkeyHeldCases,
    testing::Values(
        ChordCase{"ChordHeld", "[17][123]", {17, 123}, true, {"key 17", "key 123"}},
        ChordCase{"OrderDoesNotMatter", "[123][17]", {17, 123}, true, {"key 123", "key 17"}},
        ChordCase{"OneKeyUpStillQueriesAll", "[17][123]", {123}, false, {"key 17", "key 123"}},
        ChordCase{"CtrlAloneIsNotTheChord", "[17][123]", {17}, false, {"key 17", "key 123"}},
        ChordCase{"RepeatQueriedOnce", "[16][16]", {16}, true, {"key 16"}},
        ChordCase{"RepeatUp", "[16][16]", {}, false, {"key 16"}},
        ChordCase{"Default", "[123]", {123}, true, {"key 123"}},
        ChordCase{"Empty", "", {17}, false, {}},
        ChordCase{"NoClosingBracket", "[17", {17}, false, {}},
        ChordCase{"CodeZeroNeverHeld", "[0]", {}, false, {"key 0"}},
        ChordCase{"TextAfterLastItemIgnored", "[17]abc", {17}, true, {"key 17"}},
        ChordCase{"EmptyItemNotQueried", "[]", {0}, false, {}},
        ChordCase{"NonNumberNotQueried", "[17][Ctrl]", {17}, false, {"key 17"}},
        ChordCase{"SpaceInItemNotQueried", "[ 17]", {17}, false, {}},
        ChordCase{"OutOfRangeNotQueried", "[99999999999][17]", {17}, false, {"key 17"}}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace drovana
