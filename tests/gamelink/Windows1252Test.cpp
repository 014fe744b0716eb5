/*
 * Checks the conversion of Windows-1252 bytes to UTF-8 with one table of inputs and expected
 * outputs.
 */
#include "gamelink/Windows1252.h"

#include <gtest/gtest.h>

namespace drovana {
namespace {

struct CodePageCase {
    const char* name;
    std::string ansi;
    std::string utf8;
};

class Windows1252ToUtf8Cases : public testing::TestWithParam<CodePageCase> {};

TEST_P(Windows1252ToUtf8Cases, Converts) {
    EXPECT_EQ(Windows1252ToUtf8(GetParam().ansi), GetParam().utf8);
}

// The rows sit at the edges of the byte ranges. Below 0xA0 a high byte can differ from its code
// point: 0x80 is U+20AC, three bytes in UTF-8. From 0xA0 on they are equal, so 0xE9 becomes C3 A9.
// The zero byte row states its length, because a plain literal would end at that byte.
const CodePageCase kWindows1252ToUtf8Cases[] = {
    {.name = "Empty", .ansi = "", .utf8 = ""},
    {.name = "AsciiUnchanged", .ansi = "Rest time: 0:00", .utf8 = "Rest time: 0:00"},
    {.name = "ZeroByteKept", .ansi = std::string("a\0b", 3), .utf8 = std::string("a\0b", 3)},
    {.name = "EuroSign", .ansi = "\x80", .utf8 = "\xE2\x82\xAC"},
    {.name = "UndefinedByteIsControlCharacter", .ansi = "\x81", .utf8 = "\xC2\x81"},
    {.name = "LastOfHighBlock", .ansi = "\x9F", .utf8 = "\xC5\xB8"},
    {.name = "NoBreakSpace", .ansi = "\xA0", .utf8 = "\xC2\xA0"},
    {.name = "LatinSmallEAcute", .ansi = "\xE9", .utf8 = "\xC3\xA9"},
    {.name = "LastByte", .ansi = "\xFF", .utf8 = "\xC3\xBF"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Windows1252ToUtf8Cases, testing::ValuesIn(kWindows1252ToUtf8Cases),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace drovana
