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
    const WildcardCase cases[] = {
        {"sound_tacho_*.wav", "sound_tacho_45.wav", true},
        {"sound_tacho_*.wav", "SOUND_TACHO_45.WAV", true},
        {"sound_tacho_*.wav", "sound_tacho_.wav", true},
        {"sound_tacho_*.wav", "sound_tacho_5.wav.wav", true},
        {"sound_tacho_*.wav", "sound_tacho_45.wave", false},
        {"sound_tacho_*.wav", "xsound_tacho_45.wav", false},
        {"sound_tacho_*.wav", "sound_driving_45.wav", false},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
    }
}

TEST(EqualsIgnoreCase, ComparesAsciiLettersOnlyWithoutCase) {
    EXPECT_TRUE(EqualsIgnoreCase("Config.CFG", "config.cfg"));
    EXPECT_FALSE(EqualsIgnoreCase("config.cfg", "config.cfg.bak"));
    EXPECT_FALSE(EqualsIgnoreCase("a_b", "a-b"));
}

}  // namespace
}  // namespace drovana
