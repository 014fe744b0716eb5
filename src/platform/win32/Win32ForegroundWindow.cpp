/*
 * Reads the title of the foreground window, cut to 255 characters, and gives an empty string when
 * no title can be had.
 */
#include "platform/win32/Win32ForegroundWindow.h"

#include <windows.h>

#include <array>

namespace drovana {

std::string Win32ForegroundWindow::foregroundTitle() {
    std::array<char, 256> buffer{};
    const int length =
        ::GetWindowTextA(::GetForegroundWindow(), buffer.data(), static_cast<int>(buffer.size()));
    if (length <= 0) {
        return {};
    }
    return std::string(buffer.data());  // up to the first zero byte
}

}  // namespace drovana
