#include "platform/win32/Win32SoundPlayer.h"

#include <windows.h>
// after windows.h, which it needs
#include <mmsystem.h>

#include <string>

namespace drovana {

static_assert(SND_SYNC == kPlaySync && SND_ASYNC == kPlayAsync);

void Win32SoundPlayer::play(std::string_view name, int flags) {
    const UINT mode = flags == kPlayAsync ? SND_ASYNC : SND_SYNC;
    ::sndPlaySoundA(std::string(name).c_str(), mode);
}

}  // namespace drovana
