/*
 * Checks when a hotkey string such as [17][123] counts as held and which keys are asked on the
 * way. Each row sets the keys that are down in a fake keyboard, calls IsHotkeyHeld, and compares
 * both the result and the log of queries.
 */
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
    // The complete expected log in order; an empty list means that no key may be asked.
    std::vector<std::string> queries;
};

class IsHotkeyHeldCases : public testing::TestWithParam<ChordCase> {};

TEST_P(IsHotkeyHeldCases, QueriesEachDistinctKeyOnce) {
    fake::FakePlatform fake;
    fake.keys.down = GetParam().down;
    EXPECT_EQ(IsHotkeyHeld(GetParam().hotkey, fake.keys), GetParam().held);
    EXPECT_EQ(fake.log.calls, GetParam().queries);
}

// A chord is held only if it has at least one item and each item is a key that is down. Asking
// does not stop at the first key that is up. An item that is no plain number in range is not asked
// but still spoils the chord: [17][Ctrl] asks for 17, finds it down and gives false. The row for
// [] puts key 0 down, so reading the empty item as code 0 would show.
const ChordCase kIsHotkeyHeldCases[] = {
    {.name = "ChordHeld",
     .hotkey = "[17][123]",
     .down = {17, 123},
     .held = true,
     .queries = {"key 17", "key 123"}},
    {.name = "OrderDoesNotMatter",
     .hotkey = "[123][17]",
     .down = {17, 123},
     .held = true,
     .queries = {"key 123", "key 17"}},
    {.name = "OneKeyUpStillQueriesAll",
     .hotkey = "[17][123]",
     .down = {123},
     .held = false,
     .queries = {"key 17", "key 123"}},
    {.name = "CtrlAloneIsNotTheChord",
     .hotkey = "[17][123]",
     .down = {17},
     .held = false,
     .queries = {"key 17", "key 123"}},
    {.name = "RepeatQueriedOnce",
     .hotkey = "[16][16]",
     .down = {16},
     .held = true,
     .queries = {"key 16"}},
    {.name = "RepeatUp", .hotkey = "[16][16]", .down = {}, .held = false, .queries = {"key 16"}},
    {.name = "Default", .hotkey = "[123]", .down = {123}, .held = true, .queries = {"key 123"}},
    {.name = "Empty", .hotkey = "", .down = {17}, .held = false, .queries = {}},
    {.name = "NoClosingBracket", .hotkey = "[17", .down = {17}, .held = false, .queries = {}},
    {.name = "CodeZeroNeverHeld", .hotkey = "[0]", .down = {}, .held = false, .queries = {"key 0"}},
    {.name = "TextAfterLastItemIgnored",
     .hotkey = "[17]abc",
     .down = {17},
     .held = true,
     .queries = {"key 17"}},
    {.name = "EmptyItemNotQueried", .hotkey = "[]", .down = {0}, .held = false, .queries = {}},
    {.name = "NonNumberNotQueried",
     .hotkey = "[17][Ctrl]",
     .down = {17},
     .held = false,
     .queries = {"key 17"}},
    {.name = "SpaceInItemNotQueried",
     .hotkey = "[ 17]",
     .down = {17},
     .held = false,
     .queries = {}},
    {.name = "OutOfRangeNotQueried",
     .hotkey = "[99999999999][17]",
     .down = {17},
     .held = false,
     .queries = {"key 17"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, IsHotkeyHeldCases, testing::ValuesIn(kIsHotkeyHeldCases),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace drovana
