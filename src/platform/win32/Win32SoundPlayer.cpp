#include "platform/win32/Win32SoundPlayer.h"

#include <windows.h>
// after windows.h, which it needs
#include <mmsystem.h>

#include <string>

namespace drovana {

static_assert(SND_SYNC == kPlaySync && SND_ASYNC == kPlayAsync);

Win32SoundPlayer::~Win32SoundPlayer() {
    ::sndPlaySoundA(nullptr, 0);  // an asynchronous sound still reads from playing_
}

// From memory: given a path, sndPlaySoundA goes through the ANSI code page, and a folder name
// outside it (Cyrillic on a Western system) is not found.
void Win32SoundPlayer::play(std::string_view name, int flags) {
    const UINT mode = flags == kPlayAsync ? SND_ASYNC : SND_SYNC;
    ::sndPlaySoundA(nullptr, 0);  // the bytes of the sound playing are about to be replaced
    auto bytes = files_.readFile(name);
    if (!bytes) {
        playing_.clear();
        ::sndPlaySoundA(std::string(name).c_str(), mode);  // not found: the default sound
        return;
    }
    playing_ = std::move(*bytes);
    if (playing_.empty()) {
        return;  // nothing to play, as sndPlaySoundA makes of an empty memory sound
    }
    ::sndPlaySoundA(playing_.data(), mode | SND_MEMORY);
}

}  // namespace drovana
