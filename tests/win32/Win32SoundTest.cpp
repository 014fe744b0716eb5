// The sound contract against sndPlaySoundA. Wine plays into PulseAudio; with no audio output at
// all it returns at once, so the cases need one (the CI script starts a null sink and sets
// DROVANA_EXPECT_AUDIO=1, which turns a missing output into a failure instead of a skip).
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "SoundPlayerContract.h"
#include "Win32TestSupport.h"
#include "platform/fake/WavBytes.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32SoundPlayer.h"

namespace drovana::contract {
namespace {

using namespace std::chrono_literals;

// Makes a folder named outside the ANSI code page (Cyrillic, as on a Russian user's Western
// system) the current one for the scope: every sound here is played from such a folder.
class CyrillicSubfolder {
public:
    explicit CyrillicSubfolder(const std::string& parent)
        : folder_(std::filesystem::path(parent) / L"\u0417\u0432\u0443\u043a\u0438") {
        std::filesystem::create_directory(folder_);
        std::filesystem::current_path(folder_);
    }
    CyrillicSubfolder(const CyrillicSubfolder&) = delete;
    CyrillicSubfolder& operator=(const CyrillicSubfolder&) = delete;
    ~CyrillicSubfolder() {
        std::error_code ignored;
        std::filesystem::current_path(folder_.parent_path(), ignored);
    }

private:
    std::filesystem::path folder_;
};

class Win32Sound final : public SoundPlayerHarness {
public:
    SoundPlayer& player() override { return player_; }
    void put(const std::string& name, std::string_view bytes) override {
        ASSERT_TRUE(testing::WriteFileBytes(name, bytes)) << name;
    }

private:
    testing::TempDir directory_;
    testing::ScopedCurrentDirectory here_{directory_.path()};
    CyrillicSubfolder soundFolder_{directory_.path()};
    Win32FileSystem files_;
    Win32SoundPlayer player_{files_};
};

// Whether a 300 ms sound played with flags 0 takes its time.
std::optional<std::string> NoAudioOutput() {
    Win32Sound probe;
    probe.put("short.wav", fake::SilentWav(300));
    const auto start = std::chrono::steady_clock::now();
    probe.player().play("short.wav", kPlaySync);
    if (std::chrono::steady_clock::now() - start >= 200ms) {
        return std::nullopt;
    }
    const char* expect = std::getenv("DROVANA_EXPECT_AUDIO");
    if (expect != nullptr && std::string(expect) == "1") {
        ADD_FAILURE() << "a 300 ms sound played with flags 0 returned at once: no audio output, "
                         "or the file was not found";
    }
    return "no audio output (sndPlaySoundA returns at once without one)";
}

// The bytes are read at every play: a file replaced while running plays its new content.
TEST(Win32SoundPlayer, FileReplacedWhileRunningPlaysItsNewContent) {
    if (const auto reason = NoAudioOutput()) {
        GTEST_SKIP() << *reason;
    }
    Win32Sound sound;
    sound.put("short.wav", fake::SilentWav(300));
    sound.player().play("short.wav", kPlaySync);
    sound.put("short.wav", fake::SilentWav(1500));
    const auto start = std::chrono::steady_clock::now();
    sound.player().play("short.wav", kPlaySync);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1500ms);
}

DROVANA_CONTRACT_FOR(
    SoundPlayerContract, SoundPlayerHarness,
    SoundPlayerAdapter{
        .name = "Win32",
        .make = [] { return std::unique_ptr<SoundPlayerHarness>(std::make_unique<Win32Sound>()); },
        .unavailable = NoAudioOutput});

}  // namespace
}  // namespace drovana::contract
