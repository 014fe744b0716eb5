#pragma once

#include <memory>
#include <string>

#include "platform/FileSystem.h"
#include "platform/SoundPlayer.h"

namespace drovana {

class SdlLibrary;

// SDL2 audio: the library is loaded and the driver chosen at the first play; the output device
// is open while a sound plays (an idle open device costs CPU) and a callback streams the current
// sound, whose decoded samples are let go when it has ended. Files are read through `files` (so
// names match without regard to case) and decoded afresh at every play. Without a usable audio
// device SDL's "dummy" driver is used, so a sound still lasts its length; without the library
// nothing sounds and every play returns at once.
class SdlSoundPlayer final : public SoundPlayer {
public:
    // Length of the built-in tone played for a name that cannot be found.
    static constexpr int kDefaultToneMilliseconds = 250;
    static constexpr const char* kLibraryName = "libSDL2-2.0.so.0";

    explicit SdlSoundPlayer(FileSystem& files, std::string libraryName = kLibraryName);
    ~SdlSoundPlayer() override;

    void play(std::string_view name, int flags) override;

    // Whether a sound is still sounding.
    bool playing() const;

    // Bytes of decoded sound held: those of the current sound, none once it has ended.
    std::size_t heldBytes() const;

private:
    struct Device;
    FileSystem& files_;
    std::string libraryName_;
    std::unique_ptr<SdlLibrary> library_;  // null until the first play
    std::unique_ptr<Device> device_;       // SDL stays out of this header
    bool openFailed_ = false;              // not even the dummy driver could be started
};

}  // namespace drovana
