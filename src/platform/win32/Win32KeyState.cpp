#include "platform/win32/Win32KeyState.h"

#include <windows.h>

namespace drovana {

bool Win32KeyState::isKeyDown(int virtualKey) {
    // Codes outside 1..254 name no key; GetAsyncKeyState would only echo garbage for them.
    if (virtualKey <= 0 || virtualKey > 254) {
        return false;
    }
    const auto state = static_cast<unsigned short>(::GetAsyncKeyState(virtualKey));
    const bool downNow = (state & 0x8000U) != 0;
    const bool pressedSince = (state & 1U) != 0;
    bool& wasDown = downAtLastQuery_[static_cast<std::size_t>(virtualKey)];
    const bool down = downNow || (pressedSince && !wasDown);
    wasDown = downNow;
    return down;
}

}  // namespace drovana
