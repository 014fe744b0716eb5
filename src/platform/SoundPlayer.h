#pragma once

#include <string_view>

namespace drovana {

// Flag values of a play request.
inline constexpr int kPlaySync = 0;   // return when the sound has ended
inline constexpr int kPlayAsync = 1;  // return as soon as the sound has started

class SoundPlayer {
public:
    SoundPlayer() = default;
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;
    virtual ~SoundPlayer() = default;

    // Plays a bare-named .wav file from the current directory, names matched without regard to
    // case. A new sound cuts off the one playing; a name that cannot be found plays the default
    // sound; a file that cannot be decoded plays nothing. Never fails towards the caller.
    virtual void play(std::string_view name, int flags) = 0;
};

}  // namespace drovana
