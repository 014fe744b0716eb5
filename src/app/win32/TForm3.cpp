#include "app/win32/TForm3.h"

#include <windowsx.h>

#include <utility>

#include "app/Tachograph.h"
#include "app/win32/ControlIds.h"
#include "app/win32/MessageLoop.h"

namespace drovana::win32 {
namespace {

constexpr const char* kWindowClass = "DrovanaTForm3";
constexpr int kClientWidth = 321;
constexpr int kClientHeight = 175;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;

// The recorded-keys field and the 4 pixels below it (Edit1Image), where a click clears the
// field. The field itself is disabled, so its clicks reach the dialog.
constexpr RECT kEdit1ClickArea{16, 32, 16 + 289, 32 + 25};

void ShowText(HWND control, const std::string& text) {
    if (WindowText(control) != text) {
        ::SetWindowTextA(control, text.c_str());
    }
}

}  // namespace

TForm3::TForm3(HINSTANCE instance, Tachograph& tachograph, const Fonts& fonts)
    : tachograph_(tachograph), fonts_(fonts) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &FormWindowProc<TForm3>;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassExA(&windowClass);
    const RECT frame = CentredWindowRect(kClientWidth, kClientHeight, kStyle, kExStyle);
    window_ = ::CreateWindowExA(kExStyle, kWindowClass, "Hotkeys config", kStyle, frame.left,
                                frame.top, frame.right - frame.left, frame.bottom - frame.top,
                                nullptr, nullptr, instance, this);
    buildLayout();
}

TForm3::~TForm3() {
    if (window_ != nullptr) {
        ::DestroyWindow(window_);
    }
}

void TForm3::buildLayout() {
    HWND w = window_;
    HFONT font = fonts_.normal.get();
    MakeControl(w, "STATIC", "Press any keys...", SS_LEFTNOWORDWRAP | SS_NOPREFIX, {16, 16, 80, 13},
                -1,
                font);  // Label1
    MakeControl(w, "EDIT", "", ES_READONLY | ES_AUTOHSCROLL | WS_DISABLED, {16, 32, 289, 21},
                kForm3Edit1, font, WS_EX_CLIENTEDGE);
    MakeControl(w, "BUTTON", "Clear", BS_OWNERDRAW, {216, 64, 89, 22}, kForm3SpeedButton1, font);
    MakeEtchedLine(w, {24, 112, 57, 9}, LineEdge::Top);  // Bevel1
    MakeControl(w, "STATIC", "... and then save them for ...", SS_LEFTNOWORDWRAP | SS_NOPREFIX,
                {88, 104, 133, 13}, -1, font);            // Label2
    MakeEtchedLine(w, {232, 112, 65, 9}, LineEdge::Top);  // Bevel2
    MakeControl(w, "BUTTON", "Show tachograph info", BS_PUSHBUTTON, {16, 128, 137, 25},
                kForm3Button2, font);
    MakeControl(w, "EDIT", "", ES_AUTOHSCROLL | WS_DISABLED, {168, 128, 137, 21}, kForm3Edit3, font,
                WS_EX_CLIENTEDGE);
}

void TForm3::ShowModal(HWND owner, MessageLoop& loop) {
    ::SetWindowLongPtrA(window_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    FormShow();
    ::EnableWindow(owner, FALSE);
    ::ShowWindow(window_, SW_SHOW);
    ::SetForegroundWindow(window_);
    ::SetFocus(window_);
    loop.runUntil([this] { return window_ == nullptr || !::IsWindowVisible(window_); });
    if (::IsWindow(owner)) {
        ::EnableWindow(owner, TRUE);
        ::SetForegroundWindow(owner);
    }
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
        return true;
    }
    return result.consumeKey;
}

void TForm3::refreshFromRecorder() {
    ShowText(::GetDlgItem(window_, kForm3Edit1), tachograph_.recorder().Edit1());
    ShowText(::GetDlgItem(window_, kForm3Edit3), tachograph_.recorder().Edit3());
}

LRESULT TForm3::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) != BN_CLICKED) {
                break;
            }
            if (LOWORD(wParam) == kForm3SpeedButton1) {
                tachograph_.recorder().SpeedButton1Click();
                refreshFromRecorder();
            } else if (LOWORD(wParam) == kForm3Button2) {
                const SaveResult saved = tachograph_.StoreRecordedHotkey();
                refreshFromRecorder();
                if (!saved.ok) {
                    const std::string text = "config.cfg could not be saved:\n" + saved.error;
                    ::MessageBoxA(window_, text.c_str(), "Drovana", MB_ICONERROR | MB_OK);
                }
            }
            return 0;
        case WM_LBUTTONDOWN: {
            const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (::PtInRect(&kEdit1ClickArea, at)) {
                tachograph_.recorder().Edit1ImageClick();
                refreshFromRecorder();
            }
            return 0;
        }
        case WM_DRAWITEM:
            DrawFlatButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam),
                           ::GetSysColor(COLOR_BTNTEXT));
            return TRUE;
        case WM_CLOSE:
            close();
            return 0;
        case WM_NCDESTROY: {
            HWND window = std::exchange(window_, nullptr);
            ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            return ::DefWindowProcA(window, message, wParam, lParam);
        }
        default:
            break;
    }
    return ::DefWindowProcA(window_, message, wParam, lParam);
}

}  // namespace drovana::win32
