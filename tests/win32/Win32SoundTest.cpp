// sndPlaySoundA through the adapter. Wine plays into PulseAudio; with no audio output at all it
// returns at once, so the timing tests need one (the CI script starts a null sink and sets
// DROVANA_EXPECT_AUDIO=1, which turns a missing output into a failure instead of a skip).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "Win32TestSupport.h"
#include "platform/fake/WavBytes.h"
#include "platform/win32/Win32SoundPlayer.h"

namespace drovana::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class Win32SoundPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WriteFileBytes("one_second.wav", fake::SilentWav(1000)));
        ASSERT_TRUE(WriteFileBytes("two_seconds.wav", fake::SilentWav(2000)));
        ASSERT_TRUE(WriteFileBytes("short.wav", fake::SilentWav(300)));
        const auto took = timed([this] { player.play("short.wav", kPlaySync); });
        if (took < 200ms) {
            const char* expect = std::getenv("DROVANA_EXPECT_AUDIO");
            if (expect != nullptr && std::string(expect) == "1") {
                FAIL() << "no audio output: a 300 ms sound played with flags 0 returned at once";
            }
            GTEST_SKIP() << "no audio output (sndPlaySoundA returns at once without one)";
        }
    }

    template <typename F>
    static Clock::duration timed(F&& action) {
        const auto start = Clock::now();
        action();
        return Clock::now() - start;
    }

    TempDir directory;
    ScopedCurrentDirectory here{directory.path()};
    Win32SoundPlayer player;
};

TEST_F(Win32SoundPlayerTest, FlagsZeroReturnsWhenTheSoundHasEnded) {
    EXPECT_GE(timed([this] { player.play("one_second.wav", kPlaySync); }), 1000ms);
}

TEST_F(Win32SoundPlayerTest, FlagsOneReturnsWhileTheSoundPlays) {
    EXPECT_LT(timed([this] { player.play("two_seconds.wav", kPlayAsync); }), 1000ms);
    player.play("short.wav", kPlaySync);  // lets the next test start in silence
}

TEST_F(Win32SoundPlayerTest, NewSoundCutsOffTheOnePlaying) {
    const auto took = timed([this] {
        player.play("two_seconds.wav", kPlayAsync);
        player.play("short.wav", kPlaySync);
    });
    EXPECT_LT(took, 1900ms) << "the two-second sound was played to its end first";
}

TEST_F(Win32SoundPlayerTest, NameInAnyLetterCaseFindsTheFile) {
    EXPECT_GE(timed([this] { player.play("ONE_SECOND.WAV", kPlaySync); }), 1000ms);
}

}  // namespace
}  // namespace drovana::testing
