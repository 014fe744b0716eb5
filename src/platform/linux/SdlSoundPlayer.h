#pragma once

#include <memory>

#include "platform/FileSystem.h"
#include "platform/SoundPlayer.h"

namespace drovana {

// SDL2 audio: the driver is chosen at the first play; the output device is open while a sound
// plays (an idle open device costs CPU) and a callback streams the current sound. Files are read
// through `files` (so names match without regard to case) and decoded afresh at every play.
// Without a usable audio device SDL's "dummy" driver is used, so a sound still lasts its length.
class SdlSoundPlayer final : public SoundPlayer {
public:
    // Length of the built-in tone played for a name that cannot be found.
    static constexpr int kDefaultToneMilliseconds = 250;

    explicit SdlSoundPlayer(FileSystem& files);
    ~SdlSoundPlayer() override;

    void play(std::string_view name, int flags) override;

    // Whether a sound is still sounding.
    bool playing() const;

private:
    struct Device;
    FileSystem& files_;
    std::unique_ptr<Device> device_;  // null until the first play; SDL stays out of this header
    bool openFailed_ = false;         // not even the dummy driver could be started
};

}  // namespace drovana
