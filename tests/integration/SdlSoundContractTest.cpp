// The sound contract against the SDL adapter, on SDL's dummy driver (it keeps a sound's length).
#include "SoundPlayerContract.h"
#include "TestSupport.h"
#include "platform/linux/PosixFileSystem.h"
#include "platform/linux/SdlSoundPlayer.h"

namespace drovana::contract {
namespace {

class SdlSound final : public SoundPlayerHarness {
public:
    SoundPlayer& player() override { return player_; }
    void put(const std::string& name, std::string_view bytes) override {
        testing::WriteFileBytes(dir_.file(name), bytes);
    }

private:
    testing::TempDir dir_;
    testing::ScopedCurrentDirectory here_{dir_.path()};
    PosixFileSystem files_;
    SdlSoundPlayer player_{files_};
};

DROVANA_CONTRACT_FOR(SoundPlayerContract, SoundPlayerHarness,
                     AdapterOf<SoundPlayerHarness, SdlSound>("Sdl"));

}  // namespace
}  // namespace drovana::contract
