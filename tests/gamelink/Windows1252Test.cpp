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

INSTANTIATE_TEST_SUITE_P(
    Cases, Windows1252ToUtf8Cases,
    testing::Values(CodePageCase{"Empty", "", ""},
                    CodePageCase{"AsciiUnchanged", "Rest time: 0:00", "Rest time: 0:00"},
                    CodePageCase{"ZeroByteKept", std::string("a\0b", 3), std::string("a\0b", 3)},
                    CodePageCase{"EuroSign", "\x80", "\xE2\x82\xAC"},
                    CodePageCase{"UndefinedByteIsControlCharacter", "\x81", "\xC2\x81"},
                    CodePageCase{"LastOfHighBlock", "\x9F", "\xC5\xB8"},
                    CodePageCase{"NoBreakSpace", "\xA0", "\xC2\xA0"},
                    CodePageCase{"LatinSmallEAcute", "\xE9", "\xC3\xA9"},
                    CodePageCase{"LastByte", "\xFF", "\xC3\xBF"}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace drovana
