/*
 * Keeps one NOTIFYICONDATAW for the icon's whole life: the constructor fills it without touching
 * the shell, and setActive hands it over to add or remove the icon. The active_ flag records the
 * outcome, and restore and showBalloon do nothing while it is false.
 */
#include "app/win32/TrayIcon.h"

#include <algorithm>
#include <iterator>

#include "app/Messages.h"

namespace drovana::win32 {

TrayIcon::TrayIcon(HWND owner, UINT callbackMessage, HICON icon, UINT id) {
    data_.cbSize = sizeof(data_);
    data_.hWnd = owner;
    data_.uID = id;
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
    // A failed removal still falls through and marks the icon inactive; only a refused add leaves
    // the state unchanged.
    if (!::Shell_NotifyIconW(active ? NIM_ADD : NIM_DELETE, &data_) && active) {
        return false;
    }
    active_ = active;
    return true;
}

void TrayIcon::restore() {
    if (active_) {
        ::Shell_NotifyIconW(NIM_ADD, &data_);
    }
}

bool TrayIcon::showBalloon(const std::wstring& title, const std::wstring& text) {
    if (!active_) {
        return false;
    }
    // The copy keeps the window and id that identify the icon; its zeroed text fields keep their
    // last character as terminator.
    NOTIFYICONDATAW balloon = data_;
    balloon.uFlags = NIF_INFO;
    balloon.dwInfoFlags = NIIF_WARNING;
    std::wcsncpy(balloon.szInfoTitle, title.c_str(),
                 sizeof(balloon.szInfoTitle) / sizeof(balloon.szInfoTitle[0]) - 1);
    std::wcsncpy(balloon.szInfo, text.c_str(),
                 sizeof(balloon.szInfo) / sizeof(balloon.szInfo[0]) - 1);
    return ::Shell_NotifyIconW(NIM_MODIFY, &balloon) != FALSE;
}

}  // namespace drovana::win32
