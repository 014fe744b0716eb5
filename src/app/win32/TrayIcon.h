#pragma once

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

namespace drovana::win32 {

// The notification-area icon `RxTrayIcon1`: tooltip "Drovana"; mouse events arrive at the owner
// window as `callbackMessage` with the mouse message in lParam.
class TrayIcon {
public:
    TrayIcon(HWND owner, UINT callbackMessage, HICON icon);
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;
    ~TrayIcon() { setActive(false); }

    // Adds or removes the icon. False when the shell refused to add it (no notification area).
    bool setActive(bool active);
    bool active() const { return active_; }

private:
    NOTIFYICONDATAW data_{};
    bool active_ = false;
};

}  // namespace drovana::win32
