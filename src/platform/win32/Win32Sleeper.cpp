/*
 * Suspends the calling thread; a negative count becomes 0, since cast to DWORD it would be a huge
 * wait.
 */
#include "platform/win32/Win32Sleeper.h"

#include <windows.h>

namespace drovana {

void Win32Sleeper::sleepMilliseconds(int milliseconds) {
    ::Sleep(milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0);
}

}  // namespace drovana
