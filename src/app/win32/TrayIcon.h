#pragma once

#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <string>

namespace drovana::win32 {

// The notification-area icon `RxTrayIcon1`: tooltip "Drovana"; mouse events arrive at the owner
// window as `callbackMessage` with the mouse message in lParam.
class TrayIcon {
public:
    TrayIcon(HWND owner, UINT callbackMessage, HICON icon, UINT id = 1);
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;
    ~TrayIcon() { setActive(false); }

    // Adds or removes the icon. False when the shell refused to add it (no notification area).
    bool setActive(bool active);
    bool active() const { return active_; }
    // A shell that started anew (Explorer restarted) has none of the old icons: adds the icon
    // again when it is active.
    void restore();
    // A balloon (a toast on newer Windows) from the active icon; false when not shown.
    bool showBalloon(const std::wstring& title, const std::wstring& text);

private:
    NOTIFYICONDATAW data_{};
    bool active_ = false;
};

}  // namespace drovana::win32
