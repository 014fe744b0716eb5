/*
 * Plays WAV files built in memory through the SDL player and judges them by time, not by ear.
 * start() returns the sound's length, or nullopt if nothing will sound, and waitForEnd() blocks
 * until the sound is over, so the tests compare the reported length with the time that passed. The
 * last two tests build their own player because they change the audio driver or the library it
 * starts with.
 */
#include "platform/linux/sound/helper/SdlSoundPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace drovana {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct WavFormat {
    int rate = 22050;
    int channels = 1;
    int bits = 16;
};

// Appends the low `bytes` bytes of the value, lowest first, as WAV needs on any host: 22050 is
// 0x5622, so four bytes give 22 56 00 00.
void PutLE(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFU));
    }
}

// A PCM WAV file holding a quiet 440 Hz tone of the given length.
std::string MakeWav(double seconds, WavFormat format = {}) {
    // Rounds down to whole frames. Half a second in the default format gives 11025 frames of 2
    // bytes, so 22050 data bytes.
    const auto frames = static_cast<std::uint32_t>(seconds * format.rate);
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(format.channels * format.bits / 8);
    const std::uint32_t dataBytes = frames * blockAlign;
    std::string wav = "RIFF";
    // The RIFF size leaves out its own 8 leading bytes: the header has 44 bytes, so 36 of them
    // count, plus the data.
    PutLE(wav, 36 + dataBytes, 4);
    wav += "WAVEfmt ";
    PutLE(wav, 16, 4);
    PutLE(wav, 1, 2);  // PCM
    PutLE(wav, static_cast<std::uint32_t>(format.channels), 2);
    PutLE(wav, static_cast<std::uint32_t>(format.rate), 4);
    // Bytes per second; for 48000 Hz stereo with 16 bits this is 48000 * 4 = 192000.
    PutLE(wav, static_cast<std::uint32_t>(format.rate) * blockAlign, 4);
    PutLE(wav, blockAlign, 2);
    PutLE(wav, static_cast<std::uint32_t>(format.bits), 2);
    wav += "data";
    PutLE(wav, dataBytes, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double wave = 0.2 * std::sin(2.0 * 3.14159265 * 440.0 * i / format.rate);
        for (int channel = 0; channel < format.channels; ++channel) {
            if (format.bits == 8) {
                // 8-bit WAV samples are unsigned with silence at 128, so the tone swings between
                // 102 and 153.
                PutLE(wav, static_cast<std::uint32_t>(128 + 127 * wave), 1);
            } else {
                // Goes through int16_t first, because converting a negative double straight to an
                // unsigned type is undefined; -1 becomes FF FF.
                PutLE(wav, static_cast<std::uint16_t>(static_cast<std::int16_t>(32767 * wave)), 2);
            }
        }
    }
    return wav;
}

using Length = std::optional<std::chrono::nanoseconds>;

class SdlSoundPlayerTest : public ::testing::Test {
protected:
    // Starts the sound and waits for its end; `took` is counted from before the start, as the
    // sound's length is: the start itself may be slow on a busy machine.
    Length play(const std::optional<std::string>& wav, Clock::duration& took) {
        const auto start = Clock::now();
        const Length length = player_.start(wav);
        player_.waitForEnd();
        took = Clock::now() - start;
        return length;
    }

    SdlSoundPlayer player_;
};

TEST_F(SdlSoundPlayerTest, EveryFormatIsConvertedAndPlaysForItsLength) {
    struct Case {
        const char* name;
        WavFormat format;
    };
    const Case cases[] = {{.name = "mono16", .format = {22050, 1, 16}},
                          {.name = "stereo48k", .format = {48000, 2, 16}},
                          {.name = "mono8bit", .format = {8000, 1, 8}}};
    for (const Case& c : cases) {
        Clock::duration took{};
        const Length length = play(MakeWav(0.6, c.format), took);
        ASSERT_TRUE(length) << c.name;
        const double lengthMs = std::chrono::duration<double, std::milli>(*length).count();
        // Conversion to the device's format may round the length by a few frames, hence the
        // tolerance of 1 ms.
        EXPECT_NEAR(lengthMs, 600.0, 1.0) << c.name;
        // The lower bound shows that waitForEnd() does not return early; the upper one is wide to
        // allow for a slow start of the device.
        EXPECT_GE(took, milliseconds(600)) << c.name;
        EXPECT_LT(took, milliseconds(3000)) << c.name;
    }
}

TEST_F(SdlSoundPlayerTest, NoFileGivesTheDefaultTone) {
    Clock::duration took{};
    const Length length = play(std::nullopt, took);
    ASSERT_TRUE(length);
    EXPECT_EQ(*length, milliseconds(SdlSoundPlayer::kDefaultToneMilliseconds));
    EXPECT_GE(took, milliseconds(SdlSoundPlayer::kDefaultToneMilliseconds));
}

TEST_F(SdlSoundPlayerTest, FileThatIsNoPlayableWavPlaysNothing) {
    const std::string wav = MakeWav(0.5);
    // Keeps the 44 header bytes and 156 data bytes, which are 78 frames or about 3.5 ms, well
    // within the 10 ms allowed below.
    std::string truncated = wav.substr(0, 200);  // the data chunk claims 16 MiB
    // Bytes 40 to 43 hold the data size, low byte first, so this claims 0x00FFFFFF bytes.
    truncated[40] = truncated[41] = truncated[42] = '\xFF';
    truncated[43] = '\x00';
    std::string zeroChannels = wav;
    // The low byte of the channel count; the high byte is already 0, so the header now says 0
    // channels.
    zeroChannels[22] = 0;
    struct Case {
        const char* name;
        std::string bytes;
        Length longest;  // nullopt: nothing sounds
    };
    for (const Case& c :
         {Case{"text", "this is not a sound", std::nullopt}, Case{"empty", "", std::nullopt},
          Case{"header only", wav.substr(0, 30), std::nullopt},
          Case{"no channels", zeroChannels, std::nullopt},
          // What is there plays, not the 16 MiB claimed.
          Case{"truncated", truncated, milliseconds(10)}}) {
        const Length length = player_.start(c.bytes);
        if (c.longest) {
            ASSERT_TRUE(length) << c.name;
            EXPECT_LE(*length, *c.longest) << c.name;
        } else {
            EXPECT_EQ(length, std::nullopt) << c.name;
        }
    }
}

TEST(SdlSoundPlayerWithoutDevice, FallsBackToTheDummyDriverSoSoundsKeepTheirLength) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // Built after the driver name is set, and the variable goes back to "dummy" only once the
    // sound has ended, so the whole playback runs under the unknown driver name.
    SdlSoundPlayer player;
    const auto start = Clock::now();
    const Length length = player.start(MakeWav(0.5));
    player.waitForEnd();
    const auto took = Clock::now() - start;
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_TRUE(length);
    EXPECT_GE(took, milliseconds(500));
    EXPECT_LT(took, milliseconds(3000));
}

TEST(SdlSoundPlayerWithoutLibrary, StaysSilentAndReturnsAtOnce) {
    // A library name that cannot be loaded: the player must still be constructed, report itself
    // unusable and accept every call.
    SdlSoundPlayer player("libSDL2-no-such-version.so.0");
    const auto start = Clock::now();
    EXPECT_FALSE(player.usable());
    EXPECT_EQ(player.start(MakeWav(0.5)), std::nullopt);
    EXPECT_EQ(player.start(std::nullopt), std::nullopt);
    player.waitForEnd();
    // Less than the length of the WAV, so no call can have waited for a sound to play out.
    EXPECT_LT(Clock::now() - start, milliseconds(500));
}

}  // namespace
}  // namespace drovana
