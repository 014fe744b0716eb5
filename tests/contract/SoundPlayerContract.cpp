/*
 * Checks when a player's call returns and which file it finds, judging playback only by elapsed
 * time. Each test puts silent WAV files of known length into the harness's folder, then times the
 * calls on the steady clock, so the adapter must play in real time for the bounds to hold.
 */
#include "SoundPlayerContract.h"

#include "platform/fake/WavBytes.h"

namespace drovana::contract {
namespace {

using namespace std::chrono_literals;

std::chrono::milliseconds Took(const std::function<void()>& calls) {
    const auto start = std::chrono::steady_clock::now();
    calls();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

TEST_P(SoundPlayerContract, FlagsZeroReturnsWhenTheSoundHasEnded) {
    harness().put("one_second.wav", fake::SilentWav(1000));
    EXPECT_GE(Took([&] { harness().player().play("one_second.wav", kPlaySync); }), 1000ms);
}

TEST_P(SoundPlayerContract, FlagsOneReturnsWhileTheSoundPlays) {
    harness().put("two_seconds.wav", fake::SilentWav(2000));
    harness().put("short.wav", fake::SilentWav(300));
    // The bound is half the sound's length, so a call that waited for the end would take 2000 ms
    // and fail.
    EXPECT_LT(Took([&] { harness().player().play("two_seconds.wav", kPlayAsync); }), 1000ms);
    harness().player().play("short.wav", kPlaySync);  // ends in silence
}

TEST_P(SoundPlayerContract, NewSoundCutsOffTheOnePlaying) {
    harness().put("two_seconds.wav", fake::SilentWav(2000));
    harness().put("short.wav", fake::SilentWav(300));
    const auto took = Took([&] {
        harness().player().play("two_seconds.wav", kPlayAsync);
        harness().player().play("short.wav", kPlaySync);
    });
    // The lower bound shows that the short sound was played in full. Playing both in turn would
    // take 2000 + 300 = 2300 ms, well over the upper bound.
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 1900ms) << "the two-second sound was played to its end first";
}

TEST_P(SoundPlayerContract, NameInAnyLetterCaseFindsTheFile) {
    harness().put("One_Second.wav", fake::SilentWav(1000));
    EXPECT_GE(Took([&] { harness().player().play("ONE_SECOND.WAV", kPlaySync); }), 1000ms);
}

}  // namespace
}  // namespace drovana::contract
