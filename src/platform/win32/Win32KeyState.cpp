#include "platform/win32/Win32KeyState.h"

#include <windows.h>

namespace drovana {

bool Win32KeyState::isKeyDown(int virtualKey) {
    // Codes outside 1..254 name no key; GetAsyncKeyState would only echo garbage for them.
    if (virtualKey <= 0 || virtualKey > 254) {
        return false;
    }
    return ::GetAsyncKeyState(virtualKey) != 0;
}

}  // namespace drovana
