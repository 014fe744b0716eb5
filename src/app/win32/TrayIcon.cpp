#include "app/win32/TrayIcon.h"

#include <algorithm>
#include <iterator>

#include "app/Messages.h"

namespace drovana::win32 {

TrayIcon::TrayIcon(HWND owner, UINT callbackMessage, HICON icon) {
    data_.cbSize = sizeof(data_);
    data_.hWnd = owner;
    data_.uID = 1;
    data_.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    data_.uCallbackMessage = callbackMessage;
    data_.hIcon = icon;
    // The name is ASCII.
    const std::size_t length = std::min(kProgramName.size(), std::size(data_.szTip) - 1);
    std::copy_n(kProgramName.begin(), length, data_.szTip);
}

bool TrayIcon::setActive(bool active) {
    if (active == active_) {
        return true;
    }
    if (!::Shell_NotifyIconW(active ? NIM_ADD : NIM_DELETE, &data_) && active) {
        return false;
    }
    active_ = active;
    return true;
}

}  // namespace drovana::win32
