#include "app/win32/TForm3.h"

#include <windowsx.h>

#include "app/HotkeyDialog.h"
#include "app/Messages.h"
#include "app/Tachograph.h"
#include "app/win32/ControlIds.h"
#include "app/win32/MessageLoop.h"

namespace drovana::win32 {
namespace {

constexpr const char* kWindowClass = "DrovanaTForm3";
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;

void ShowText(HWND control, const std::string& text) {
    if (WindowText(control) != text) {
        ::SetWindowTextA(control, text.c_str());
    }
}

}  // namespace

TForm3::TForm3(HINSTANCE instance, Tachograph& tachograph)
    : tachograph_(tachograph), controls_(kHotkeyDialog, kForm3FirstControl) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &FormWindowProc<TForm3>;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassExA(&windowClass);
    window_ = CreateForm(instance, kWindowClass, kHotkeyDialog, kStyle, kExStyle, this);
    scale_.build(window_, controls_);
}

// window_ is already null if the owner was destroyed first: ShowModal makes this an owned window,
// Windows destroys owned windows with their owner, and WM_NCDESTROY then clears the handle.
TForm3::~TForm3() {
    if (window_ != nullptr) {
        ::DestroyWindow(window_);
    }
}

void TForm3::ShowModal(HWND owner, MessageLoop& loop) {
    ShowOver(owner);
    loop.runUntil([this] { return window_ == nullptr || !::IsWindowVisible(window_); });
    if (::IsWindow(owner)) {
        ::EnableWindow(owner, TRUE);
        ::SetForegroundWindow(owner);
    }
}

void TForm3::ShowOver(HWND owner) {
    ::SetWindowLongPtrA(window_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    FormShow();
    ::EnableWindow(owner, FALSE);
    ::ShowWindow(window_, SW_SHOW);
    ::SetForegroundWindow(window_);
    ::SetFocus(window_);
}

void TForm3::FormShow() {
    tachograph_.recorder().FormShow(tachograph_.settings());
    refreshFromRecorder();
}

void TForm3::close() {
    // Hidden, not destroyed: the dialog lives for the whole run.
    ::ShowWindow(window_, SW_HIDE);
}

bool TForm3::PreviewKey(const MSG& message) {
    // With Alt held, a key arrives as WM_SYSKEYDOWN; a combination such as Alt+F5 would be missed
    // if only WM_KEYDOWN were taken.
    if (window_ == nullptr || (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN)) {
        return false;
    }
    if (message.hwnd != window_ && !::IsChild(window_, message.hwnd)) {
        return false;
    }
    // Shift, Ctrl and Alt arrive as their side-neutral codes 16, 17 and 18.
    return FormKeyDown(static_cast<int>(message.wParam));
}

bool TForm3::FormKeyDown(int virtualKey) {
    const KeyDownResult result = tachograph_.recorder().FormKeyDown(virtualKey);
    refreshFromRecorder();
    if (result.closeDialog) {
        close();
        // The key that closes the dialog is always used up; for other keys the recorder decides
        // whether they go on to IsDialogMessage.
        return true;
    }
    return result.consumeKey;
}

void TForm3::refreshFromRecorder() {
    ShowText(control("Edit1"), tachograph_.recorder().edit1());
    ShowText(control("Edit3"), tachograph_.recorder().edit3());
}

LRESULT TForm3::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) != BN_CLICKED) {
                break;
            }
            if (LOWORD(wParam) == controls_.id("SpeedButton1")) {
                tachograph_.recorder().SpeedButton1Click();
                refreshFromRecorder();
            } else if (LOWORD(wParam) == controls_.id("Button2")) {
                const SaveResult saved = tachograph_.StoreRecordedHotkey();
                // Refreshed before the error box, which blocks until it is answered. The dialog
                // stays open either way.
                refreshFromRecorder();
                if (!saved.ok) {
                    ShowError(window_, SaveFailureMessage(saved.error));
                }
            }
            return 0;
        case WM_LBUTTONDOWN: {
            // Edit1 is disabled, so clicks on it reach the dialog.
            const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // Worked out on each click, because the DPI can change while the dialog lives: an edge
            // at 10 lies at 15 when the DPI is 144.
            const RECT area =
                ToRect(Scaled(FindControl(kHotkeyDialog, "Edit1Image").place, scale_.dpi()));
            if (::PtInRect(&area, at)) {
                tachograph_.recorder().Edit1ImageClick();
                refreshFromRecorder();
            }
            return 0;
        }
        case WM_DRAWITEM:
            controls_.drawFlatButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_DPICHANGED:
            scale_.change(window_, controls_, HIWORD(wParam),
                          *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_CLOSE:
            // DefWindowProc would destroy the window, and the next ShowModal would have none to
            // show.
            close();
            return 0;
        default:
            break;
    }
    return ::DefWindowProcA(window_, message, wParam, lParam);
}

}  // namespace drovana::win32
