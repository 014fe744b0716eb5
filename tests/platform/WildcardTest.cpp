/*
 * Pins down how file names are compared: WildcardMatch against a table of patterns,
 * EqualsIgnoreCase against single pairs. A pattern has to cover the whole name, so extra text at
 * either end makes it fail.
 */
#include "platform/Wildcard.h"

#include <gtest/gtest.h>

namespace drovana {
namespace {

struct WildcardCase {
    const char* pattern;
    const char* name;
    bool matches;
};

TEST(WildcardMatch, MatchesStarsQuestionMarksAndCaseInsensitively) {
    // A star may take nothing, as in sound_tacho_.wav, or run past an earlier .wav, while a
    // question mark needs exactly one character. The last row has no b to find, which makes a
    // matcher that retries each star in turn go through a great many splits.
    const WildcardCase cases[] = {
        {.pattern = "sound_tacho_*.wav", .name = "sound_tacho_45.wav", .matches = true},
        {.pattern = "sound_tacho_*.wav", .name = "SOUND_TACHO_45.WAV", .matches = true},
        {.pattern = "sound_tacho_*.wav", .name = "sound_tacho_.wav", .matches = true},
        {.pattern = "sound_tacho_*.wav", .name = "sound_tacho_5.wav.wav", .matches = true},
        {.pattern = "sound_tacho_*.wav", .name = "sound_tacho_45.wave", .matches = false},
        {.pattern = "sound_tacho_*.wav", .name = "xsound_tacho_45.wav", .matches = false},
        {.pattern = "sound_tacho_*.wav", .name = "sound_driving_45.wav", .matches = false},
        {.pattern = "*", .name = "", .matches = true},
        {.pattern = "", .name = "", .matches = true},
        {.pattern = "", .name = "a", .matches = false},
        {.pattern = "a?c", .name = "abc", .matches = true},
        {.pattern = "a?c", .name = "ac", .matches = false},
        {.pattern = "*a*a*a*a*b", .name = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", .matches = false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
    }
}

TEST(EqualsIgnoreCase, ComparesAsciiLettersOnlyWithoutCase) {
    EXPECT_TRUE(EqualsIgnoreCase("Config.CFG", "config.cfg"));
    // An equal beginning is not enough; the lengths must agree too.
    EXPECT_FALSE(EqualsIgnoreCase("config.cfg", "config.cfg.bak"));
    EXPECT_FALSE(EqualsIgnoreCase("a_b", "a-b"));
}

}  // namespace
}  // namespace drovana
