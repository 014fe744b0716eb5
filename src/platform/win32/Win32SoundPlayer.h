#pragma once

#include "platform/SoundPlayer.h"

namespace drovana {

// sndPlaySoundA with the flags as given: 0 is SND_SYNC, 1 is SND_ASYNC. SND_NODEFAULT is never
// added, so a name that cannot be found plays the system's default sound.
class Win32SoundPlayer final : public SoundPlayer {
public:
    Win32SoundPlayer() = default;
    void play(std::string_view name, int flags) override;
};

}  // namespace drovana
