#pragma once

#include <optional>
#include <string>

#include "platform/FileSystem.h"
#include "platform/SoundPlayer.h"

namespace drovana {

// sndPlaySoundA with the flags as given (0 is SND_SYNC, 1 is SND_ASYNC) on the file's bytes,
// read afresh at every play through the file system. SND_NODEFAULT is never added, so a name that
// cannot be found plays the system's default sound.
class Win32SoundPlayer final : public SoundPlayer {
public:
    explicit Win32SoundPlayer(FileSystem& files) : files_(files) {}
    ~Win32SoundPlayer() override;

    void play(std::string_view name, int flags) override;

private:
    FileSystem& files_;
    std::string playing_;  // the bytes of the last sound started, kept while it plays
};

}  // namespace drovana
