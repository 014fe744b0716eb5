#include "platform/linux/SdlSoundPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "TestSupport.h"
#include "platform/linux/PosixFileSystem.h"

namespace drovana {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct WavFormat {
    int rate = 22050;
    int channels = 1;
    int bits = 16;
};

void PutLE(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFFU));
    }
}

// A PCM WAV file holding a quiet 440 Hz tone of the given length.
std::string MakeWav(double seconds, WavFormat format = {}) {
    const auto frames = static_cast<std::uint32_t>(seconds * format.rate);
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(format.channels * format.bits / 8);
    const std::uint32_t dataBytes = frames * blockAlign;
    std::string wav = "RIFF";
    PutLE(wav, 36 + dataBytes, 4);
    wav += "WAVEfmt ";
    PutLE(wav, 16, 4);
    PutLE(wav, 1, 2);  // PCM
    PutLE(wav, static_cast<std::uint32_t>(format.channels), 2);
    PutLE(wav, static_cast<std::uint32_t>(format.rate), 4);
    PutLE(wav, static_cast<std::uint32_t>(format.rate) * blockAlign, 4);
    PutLE(wav, blockAlign, 2);
    PutLE(wav, static_cast<std::uint32_t>(format.bits), 2);
    wav += "data";
    PutLE(wav, dataBytes, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double wave = 0.2 * std::sin(2.0 * 3.14159265 * 440.0 * i / format.rate);
        for (int channel = 0; channel < format.channels; ++channel) {
            if (format.bits == 8) {
                PutLE(wav, static_cast<std::uint32_t>(128 + 127 * wave), 1);
            } else {
                PutLE(wav, static_cast<std::uint16_t>(static_cast<std::int16_t>(32767 * wave)), 2);
            }
        }
    }
    return wav;
}

class SdlSoundPlayerTest : public ::testing::Test {
protected:
    void put(const std::string& name, const std::string& bytes) {
        testing::WriteFileBytes(dir_.file(name), bytes);
    }
    // How long a play call took.
    Clock::duration timePlay(std::string_view name, int flags) {
        const auto start = Clock::now();
        player_.play(name, flags);
        return Clock::now() - start;
    }

    testing::TempDir dir_;
    testing::ScopedCurrentDirectory here_{dir_.path()};
    PosixFileSystem files_;
    SdlSoundPlayer player_{files_};
};

TEST_F(SdlSoundPlayerTest, BlockingPlayLastsTheSoundsLengthInEveryFormat) {
    struct Case {
        const char* name;
        WavFormat format;
    };
    const Case cases[] = {{.name = "mono16.wav", .format = {22050, 1, 16}},
                          {.name = "stereo48k.wav", .format = {48000, 2, 16}},
                          {.name = "mono8bit.wav", .format = {8000, 1, 8}}};
    for (const Case& c : cases) {
        put(c.name, MakeWav(0.6, c.format));
        const auto took = timePlay(c.name, kPlaySync);
        EXPECT_GE(took, milliseconds(600)) << c.name;
        EXPECT_LT(took, milliseconds(3000)) << c.name;
        EXPECT_FALSE(player_.playing()) << c.name;
    }
}

TEST_F(SdlSoundPlayerTest, AsyncPlayReturnsAtOnceWhileTheSoundGoesOn) {
    put("sound_info.wav", MakeWav(2.0));
    EXPECT_LT(timePlay("sound_info.wav", kPlayAsync), milliseconds(500));
    EXPECT_TRUE(player_.playing());
    EXPECT_TRUE(testing::WaitUntil([&] { return !player_.playing(); }, milliseconds(6000)));
}

TEST_F(SdlSoundPlayerTest, DecodedSoundIsLetGoOnceItHasEnded) {
    put("sound_tacho_60.wav", MakeWav(2.0));
    player_.play("sound_tacho_60.wav", kPlayAsync);
    // 2 s at 44.1 kHz, 16-bit stereo, and not the conversion's larger working buffer.
    EXPECT_EQ(player_.heldBytes(), 2U * 44100U * 4U);
    EXPECT_TRUE(testing::WaitUntil([&] { return player_.heldBytes() == 0; }, milliseconds(5000)));
    put("sound_tacho_60.wav", MakeWav(0.3));
    player_.play("sound_tacho_60.wav", kPlaySync);
    EXPECT_TRUE(testing::WaitUntil([&] { return player_.heldBytes() == 0; }, milliseconds(5000)));
}

TEST_F(SdlSoundPlayerTest, NewerSoundCutsOffTheOneStillPlaying) {
    put("long.wav", MakeWav(3.0));
    put("short.wav", MakeWav(0.3));
    const auto start = Clock::now();
    player_.play("long.wav", kPlayAsync);
    const auto shortTook = timePlay("short.wav", kPlaySync);
    EXPECT_GE(shortTook, milliseconds(300));
    EXPECT_FALSE(player_.playing()) << "the long sound was cut off";
    EXPECT_LT(Clock::now() - start, milliseconds(2500));
}

TEST_F(SdlSoundPlayerTest, NameThatCannotBeFoundPlaysTheDefaultTone) {
    const auto took = timePlay("speed_warning.wav", kPlaySync);
    EXPECT_GE(took, milliseconds(SdlSoundPlayer::kDefaultToneMilliseconds));
    EXPECT_LT(took, milliseconds(3000));
    player_.play("", kPlayAsync);
    EXPECT_TRUE(player_.playing());
}

TEST_F(SdlSoundPlayerTest, NamesMatchWithoutRegardToCaseAndFilesAreReadAtEveryPlay) {
    put("Sound_Reset.WAV", MakeWav(0.2));
    EXPECT_GE(timePlay("sound_reset.wav", kPlaySync), milliseconds(200));
    put("Sound_Reset.WAV", MakeWav(1.0));
    EXPECT_GE(timePlay("sound_reset.wav", kPlaySync), milliseconds(1000))
        << "a file replaced while running plays its new content";
}

TEST_F(SdlSoundPlayerTest, FileThatIsNoPlayableWavPlaysNothing) {
    const std::string wav = MakeWav(0.5);
    std::string truncated = wav.substr(0, 200);  // the data chunk claims 16 MiB
    truncated[40] = truncated[41] = truncated[42] = '\xFF';
    truncated[43] = '\x00';
    std::string zeroChannels = wav;
    zeroChannels[22] = 0;
    struct Case {
        const char* name;
        std::string bytes;
    };
    for (const Case& c :
         {Case{"text.wav", "this is not a sound"}, Case{"empty.wav", ""},
          Case{"header-only.wav", wav.substr(0, 30)}, Case{"no-channels.wav", zeroChannels},
          Case{"truncated.wav", truncated}}) {
        put(c.name, c.bytes);
        player_.play("missing.wav", kPlayAsync);  // the default tone, to be cut off
        EXPECT_LT(timePlay(c.name, kPlaySync), milliseconds(1000)) << c.name;
        EXPECT_FALSE(player_.playing()) << c.name;
    }
}

TEST(SdlSoundPlayerWithoutDevice, FallsBackToTheDummyDriverSoSoundsKeepTheirLength) {
    testing::TempDir dir;
    testing::ScopedCurrentDirectory here(dir.path());
    testing::WriteFileBytes(dir.file("a.wav"), MakeWav(0.5));
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    PosixFileSystem files;
    SdlSoundPlayer player(files);
    const auto start = Clock::now();
    player.play("a.wav", kPlaySync);
    const auto took = Clock::now() - start;
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_GE(took, milliseconds(500));
    EXPECT_LT(took, milliseconds(3000));
}

TEST(SdlSoundPlayerWithoutLibrary, StaysSilentAndReturnsAtOnce) {
    testing::TempDir dir;
    testing::ScopedCurrentDirectory here(dir.path());
    testing::WriteFileBytes(dir.file("a.wav"), MakeWav(0.5));
    PosixFileSystem files;
    SdlSoundPlayer player(files, "libSDL2-no-such-version.so.0");
    const auto start = Clock::now();
    player.play("a.wav", kPlaySync);
    player.play("missing.wav", kPlaySync);
    EXPECT_LT(Clock::now() - start, milliseconds(500));
    EXPECT_FALSE(player.playing());
}

}  // namespace
}  // namespace drovana
