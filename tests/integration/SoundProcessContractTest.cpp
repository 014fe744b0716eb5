// The sound contract against the Linux adapter: the program's player with the built helper, on
// SDL's dummy driver (it keeps a sound's length).
#include "SoundPlayerContract.h"
#include "TestSupport.h"
#include "platform/linux/PosixFileSystem.h"
#include "platform/linux/sound/SoundProcessPlayer.h"

namespace drovana::contract {
namespace {

class ProcessSound final : public SoundPlayerHarness {
public:
    SoundPlayer& player() override { return player_; }
    void put(const std::string& name, std::string_view bytes) override {
        testing::WriteFileBytes(dir_.file(name), bytes);
    }

private:
    testing::TempDir dir_;
    testing::ScopedCurrentDirectory here_{dir_.path()};
    PosixFileSystem files_;
    SoundProcessPlayer player_{files_, DROVANA_SOUND_HELPER};
};

DROVANA_CONTRACT_FOR(SoundPlayerContract, SoundPlayerHarness,
                     AdapterOf<SoundPlayerHarness, ProcessSound>("Linux"));

}  // namespace
}  // namespace drovana::contract
