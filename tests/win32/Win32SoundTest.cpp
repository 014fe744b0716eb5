// The sound contract against sndPlaySoundA. Wine plays into PulseAudio; with no audio output at
// all it returns at once, so the cases need one (the CI script starts a null sink and sets
// DROVANA_EXPECT_AUDIO=1, which turns a missing output into a failure instead of a skip).
#include <chrono>
#include <cstdlib>

#include "SoundPlayerContract.h"
#include "Win32TestSupport.h"
#include "platform/fake/WavBytes.h"
#include "platform/win32/Win32SoundPlayer.h"

namespace drovana::contract {
namespace {

using namespace std::chrono_literals;

class Win32Sound final : public SoundPlayerHarness {
public:
    SoundPlayer& player() override { return player_; }
    void put(const std::string& name, std::string_view bytes) override {
        ASSERT_TRUE(testing::WriteFileBytes(name, bytes)) << name;
    }

private:
    testing::TempDir directory_;
    testing::ScopedCurrentDirectory here_{directory_.path()};
    Win32SoundPlayer player_;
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
        ADD_FAILURE() << "no audio output: a 300 ms sound played with flags 0 returned at once";
    }
    return "no audio output (sndPlaySoundA returns at once without one)";
}

DROVANA_CONTRACT_FOR(
    SoundPlayerContract, SoundPlayerHarness,
    SoundPlayerAdapter{
        .name = "Win32",
        .make = [] { return std::unique_ptr<SoundPlayerHarness>(std::make_unique<Win32Sound>()); },
        .unavailable = NoAudioOutput});

}  // namespace
}  // namespace drovana::contract
