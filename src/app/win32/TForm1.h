#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "app/win32/FormBuilder.h"
#include "app/win32/Gdi.h"
#include "app/win32/TrayIcon.h"

namespace drovana {
class Tachograph;
struct ControlEvent;
}  // namespace drovana

namespace drovana::win32 {

class MessageLoop;
class TForm3;
class TForm4;

// The main window: status lines, settings panel, game-link lines, and the tray icon it hides
// into. Every rule lives in the Tachograph; this class binds the controls to it.
class TForm1 {
public:
    TForm1(HINSTANCE instance, Tachograph& tachograph, TForm3& hotkeyDialog, TForm4& webViewWindow,
           MessageLoop& loop);
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;
    ~TForm1();

    HWND handle() const { return window_; }
    void show();

    // The window's key preview: Esc pressed on the window or any of its controls.
    bool PreviewKey(const MSG& message);

    // Runs the close order; false (and the window stays as it was) when saving failed.
    bool closeProgram();
    // The end of the session: ends even when saving fails (the rescue copy then holds the
    // accounts).
    void endProgram();

private:
    template <typename Form>
    friend LRESULT CALLBACK FormWindowProc(HWND, UINT, WPARAM, LPARAM);
    void attach(HWND window) { window_ = window; }
    static LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR subclass, DWORD_PTR self);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleEdit(HWND edit, int id, UINT message, WPARAM wParam, LPARAM lParam);

    void onCommand(int id, int code);
    void Timer2Timer();
    void FormKeyDown(int key);
    void hideToTray();
    void RxTrayIcon1Click(UINT mouseMessage);
    void refreshFromCore();
    void showNotices();
    void showDesktopNotice(std::string_view title, const std::string& text);
    // Hands the event to the settings panel and does what it asks; false when a typed
    // character is not to reach the control.
    bool onControlEvent(std::string_view name, const ControlEvent& event);
    void refreshSettingsPanel();
    void showSaveFailure(const std::string& error);
    void leave();
    HWND control(std::string_view name) const { return ::GetDlgItem(window_, controls_.id(name)); }

    Tachograph& tachograph_;
    TForm3& hotkeyDialog_;
    TForm4& webViewWindow_;
    MessageLoop& loop_;
    FormControls controls_;
    FormScale scale_;
    HWND window_ = nullptr;
    HICON icon_ = nullptr;
    HICON smallIcon_ = nullptr;
    std::unique_ptr<TrayIcon> RxTrayIcon1;
    // Sent to every top-level window when the task bar is created (Explorer restarted).
    const UINT taskbarCreated_ = ::RegisterWindowMessageA("TaskbarCreated");
    // Carries the plugin notice's balloon while RxTrayIcon1 is not shown; gone with the balloon.
    std::unique_ptr<TrayIcon> noticeIcon_;
    bool closing_ = false;
    bool inTick_ = false;
    std::string shownProblem_;
    HWND problemTip_ = nullptr;  // the whole note; the label may end in "..."
};

}  // namespace drovana::win32
