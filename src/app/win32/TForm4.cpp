#include "app/win32/TForm4.h"

#include <algorithm>

#include "app/Tachograph.h"
#include "app/WebViewWindow.h"
#include "app/win32/ControlIds.h"
#include "app/win32/MessageLoop.h"

namespace drovana::win32 {
namespace {

constexpr const char* kWindowClass = "DrovanaTForm4";
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;

}  // namespace

TForm4::TForm4(HINSTANCE instance, Tachograph& tachograph)
    : tachograph_(tachograph), controls_(kWebViewWindow, kForm4FirstControl) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &FormWindowProc<TForm4>;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassExA(&windowClass);
    window_ = CreateForm(instance, kWindowClass, kWebViewWindow, kStyle, kExStyle, this);
    scale_.build(window_, controls_);
}

TForm4::~TForm4() {
    if (window_ != nullptr) {
        ::DestroyWindow(window_);
    }
}

void TForm4::ShowModal(HWND owner, MessageLoop& loop) {
    ::SetWindowLongPtrA(window_, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    refreshFromCore();
    ::EnableWindow(owner, FALSE);
    ::ShowWindow(window_, SW_SHOW);
    ::SetForegroundWindow(window_);
    loop.runUntil([this] { return window_ == nullptr || !::IsWindowVisible(window_); });
    if (::IsWindow(owner)) {
        ::EnableWindow(owner, TRUE);
        ::SetForegroundWindow(owner);
    }
}

void TForm4::CheckBox1Click() {
    tachograph_.SwitchWebView(!tachograph_.webViewOn());
    refreshFromCore();
}

void TForm4::Button1Click() {
    tachograph_.RenewWebToken();
    refreshFromCore();
}

void TForm4::refreshFromCore() {
    ::SendMessageA(control("CheckBox1"), BM_SETCHECK,
                   tachograph_.webViewOn() ? BST_CHECKED : BST_UNCHECKED, 0);
    const std::string link = tachograph_.webViewLink();
    if (link != shownLink_) {
        shownLink_ = link;
        ::SetWindowTextA(control("Edit1"), link.c_str());
        code_ = EncodeQr(link);
        const RECT area =
            ToRect(Scaled(FindControl(kWebViewWindow, "QrCode1").place, scale_.dpi()));
        ::InvalidateRect(window_, &area, TRUE);
    }
    ::EnableWindow(control("Button1"), tachograph_.webViewServing());
    const std::string& problem = tachograph_.webViewProblem();
    ::SetWindowTextA(control("Label3"), problem.c_str());
    ::ShowWindow(control("Label3"), problem.empty() ? SW_HIDE : SW_SHOW);
}

// Dark modules on white with a quiet zone of four modules, as readers expect.
void TForm4::paintCode(HDC dc) const {
    if (shownLink_.empty() || code_.size == 0) {
        return;
    }
    const RECT area = ToRect(Scaled(FindControl(kWebViewWindow, "QrCode1").place, scale_.dpi()));
    const int modules = code_.size + 8;
    const int scale = std::max(
        1, static_cast<int>(std::min(area.right - area.left, area.bottom - area.top)) / modules);
    const int side = scale * modules;
    const int left =
        static_cast<int>(area.left) + (static_cast<int>(area.right - area.left) - side) / 2;
    const int top =
        static_cast<int>(area.top) + (static_cast<int>(area.bottom - area.top) - side) / 2;
    const RECT whole{left, top, left + side, top + side};
    ::FillRect(dc, &whole, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    const auto black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    for (int y = 0; y < code_.size; ++y) {
        for (int x = 0; x < code_.size; ++x) {
            if (code_.at(x, y)) {
                const int mx = left + (x + 4) * scale;
                const int my = top + (y + 4) * scale;
                const RECT module{mx, my, mx + scale, my + scale};
                ::FillRect(dc, &module, black);
            }
        }
    }
}

LRESULT TForm4::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) != BN_CLICKED) {
                break;
            }
            if (LOWORD(wParam) == controls_.id("CheckBox1")) {
                CheckBox1Click();
            } else if (LOWORD(wParam) == controls_.id("Button1")) {
                Button1Click();
            }
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            HDC dc = ::BeginPaint(window_, &paint);
            paintCode(dc);
            ::EndPaint(window_, &paint);
            return 0;
        }
        case WM_CTLCOLORSTATIC:
            if (HBRUSH brush = controls_.colourLabel(wParam, lParam)) {
                return reinterpret_cast<LRESULT>(brush);
            }
            break;
        case WM_DPICHANGED:
            scale_.change(window_, controls_, HIWORD(wParam),
                          *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_CLOSE:
            // Hidden, not destroyed: the window lives for the whole run.
            ::ShowWindow(window_, SW_HIDE);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcA(window_, message, wParam, lParam);
}

}  // namespace drovana::win32
