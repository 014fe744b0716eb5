#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace drovana {

class SdlLibrary;

// SDL2 audio for one sound at a time: the library is loaded and the driver chosen when it is
// made; a sound is decoded, converted to the output's format and streamed by SDL's callback.
// Without a usable audio device SDL's "dummy" driver is used, so a sound still lasts its length;
// without the library nothing sounds.
class SdlSoundPlayer {
public:
    // Length of the built-in tone played for a name that cannot be found.
    static constexpr int kDefaultToneMilliseconds = 250;
    static constexpr const char* kLibraryName = "libSDL2-2.0.so.0";

    explicit SdlSoundPlayer(std::string libraryName = kLibraryName);
    SdlSoundPlayer(const SdlSoundPlayer&) = delete;
    SdlSoundPlayer& operator=(const SdlSoundPlayer&) = delete;
    ~SdlSoundPlayer();

    // Whether the library is loaded and an audio driver (at worst the dummy one) started.
    bool usable() const;

    // Whether it plays on SDL's dummy driver for want of a usable audio device.
    bool onFallbackDriver() const;

    // Starts a WAV file's bytes, or the default tone for nullopt, in place of any sound playing.
    // Its length, or nullopt when nothing sounds: no playable WAV file, no output.
    std::optional<std::chrono::nanoseconds> start(const std::optional<std::string>& wav);

    // Returns when the sound started last has ended: never before its length, and at most a
    // stall allowance after it should the device stall.
    void waitForEnd();

private:
    struct Device;
    std::unique_ptr<SdlLibrary> library_;
    std::unique_ptr<Device> device_;  // SDL stays out of this header; null without the library
};

}  // namespace drovana
