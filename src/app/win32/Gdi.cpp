/*
 * Wraps the Win32 calls for DPI, fonts, controls, tooltips and drawing that forms are built from.
 * Sizes are given at the default DPI and pass through Scaled(). DPI functions that older Windows
 * versions lack are looked up at run time, with the older system-wide calls as the fallback.
 */
#include "app/win32/Gdi.h"

#include <commctrl.h>

#include <string>

#include "app/Messages.h"

namespace drovana::win32 {
namespace {

// A function of user32 that older Windows versions lack; nullptr there.
template <typename Function>
Function User32Function(const char* name) {
    HMODULE user32 = ::GetModuleHandleA("user32.dll");
    FARPROC found = user32 != nullptr ? ::GetProcAddress(user32, name) : nullptr;
    // Through the generic function pointer type, which any function pointer converts to.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// The fallback for WindowDpi(): one value for the whole system, and the default if the screen
// cannot be asked.
int SystemDpi() {
    int dpi = 0;
    if (HDC screen = ::GetDC(nullptr)) {
        dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi : kDefaultDpi;
}

void AdjustFrameForDpi(RECT& frame, DWORD style, DWORD exStyle, int dpi) {
    using Adjust = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    // Static, so the lookup happens once. The older call takes over when the function is absent or
    // fails; it leaves the DPI out of account.
    static const auto adjustForDpi = User32Function<Adjust>("AdjustWindowRectExForDpi");
    if (adjustForDpi == nullptr ||
        !adjustForDpi(&frame, style, FALSE, exStyle, static_cast<UINT>(dpi))) {
        ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    }
}

// 8 points: 11 pixels at 96 DPI, 13 at 120, 16 at 144. Never more than 11 pixels scaled, so a
// caption takes no more of its fixed-size label than at 96 DPI (17 pixels at 144 would).
UniqueFont MakeFont(const char* face, int weight, int dpi) {
    // A negative height asks for the height of the characters themselves; a positive one would
    // include the internal leading and give smaller text.
    return UniqueFont(::CreateFontA(-::MulDiv(8, dpi, 72), 0, 0, 0, weight, FALSE, FALSE, FALSE,
                                    DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                    DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face));
}

// A tooltip recognises a tool by hwnd and uId together, so adding and updating must fill both
// alike. The structure only points at the text, which must outlive the message it is sent with.
TOOLINFOA ToolOf(HWND control, const std::string* text) {
    TOOLINFOA tool{};
    tool.cbSize = sizeof(tool);
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = ::GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<char*>(text == nullptr ? "" : text->c_str());
    return tool;
}

}  // namespace

int WindowDpi(HWND window) {
    using GetDpi = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = User32Function<GetDpi>("GetDpiForWindow");
    // GetDpiForWindow returns 0 for an invalid window, which is handled like a missing function.
    const UINT dpi = getDpiForWindow != nullptr ? getDpiForWindow(window) : 0;
    return dpi != 0 ? static_cast<int>(dpi) : SystemDpi();
}

int Scaled(int pixels, int dpi) {
    return ::MulDiv(pixels, dpi, kDefaultDpi);
}

Place Scaled(const Place& place, int dpi) {
    // Edges are scaled, and the size is their difference, so neighbours still meet. At 120 DPI,
    // left 10 and width 10 become 13 and 12, ending at 25, where a control at 20 now starts;
    // scaling the width alone would give 13 and overlap it by one pixel.
    const int left = Scaled(place.left, dpi);
    const int top = Scaled(place.top, dpi);
    return {left, top, Scaled(place.left + place.width, dpi) - left,
            Scaled(place.top + place.height, dpi) - top};
}

Fonts Fonts::Create(int dpi) {
    return Fonts{MakeFont("MS Sans Serif", FW_NORMAL, dpi), MakeFont("MS Sans Serif", FW_BOLD, dpi),
                 MakeFont("Courier New", FW_NORMAL, dpi), MakeFont("Segoe UI", FW_NORMAL, dpi)};
}

HWND MakeControl(HWND parent, const char* windowClass, std::string_view text, DWORD style,
                 Place place, int id, HFONT font, DWORD exStyle) {
    // A string_view need not end in a null character, which the window call requires, hence the
    // copy.
    const std::string caption(text);
    HWND control = ::CreateWindowExA(
        exStyle, windowClass, caption.c_str(), WS_CHILD | WS_VISIBLE | style, place.left, place.top,
        place.width, place.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
        reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(parent, GWLP_HINSTANCE)), nullptr);
    if (control != nullptr && font != nullptr) {
        ::SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    return control;
}

// A bottom line keeps within its place: top 10 and height 20 put it at 28, covering rows 28 and
// 29.
Place EtchedLinePlace(Place place, LineEdge edge) {
    // An etched edge is two pixels at any scale.
    const int top = edge == LineEdge::Top ? place.top : place.top + place.height - 2;
    return {place.left, top, place.width, 2};
}

void DrawFlatButton(const DRAWITEMSTRUCT& item, COLORREF textColour) {
    RECT area = item.rcItem;
    ::FillRect(item.hDC, &area, ::GetSysColorBrush(COLOR_BTNFACE));
    // Shifting the area after the edge is drawn moves the caption by one pixel, so the button
    // looks pressed.
    if ((item.itemState & ODS_SELECTED) != 0) {
        ::DrawEdge(item.hDC, &area, BDR_SUNKENOUTER, BF_RECT);
        ::OffsetRect(&area, 1, 1);
    }
    const std::string caption = WindowText(item.hwndItem);
    ::SetBkMode(item.hDC, TRANSPARENT);
    const bool disabled = (item.itemState & ODS_DISABLED) != 0;
    ::SetTextColor(item.hDC, disabled ? ::GetSysColor(COLOR_GRAYTEXT) : textColour);
    ::DrawTextA(item.hDC, caption.c_str(), static_cast<int>(caption.size()), &area,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

RECT CentredWindowRect(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int dpi) {
    // The frame grows outwards from the client area, so left and top usually turn negative; only
    // the differences are used below.
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustFrameForDpi(frame, style, exStyle, dpi);
    RECT work{};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // On a work area from 0 to 1920, a 400-pixel frame starts at 760. A frame wider than the area
    // sticks out equally on both sides.
    const int left = work.left + (work.right - work.left - width) / 2;
    const int top = work.top + (work.bottom - work.top - height) / 2;
    return RECT{left, top, left + width, top + height};
}

std::string WindowText(HWND window) {
    const int length = ::GetWindowTextLengthA(window);
    // One character more than the text, for the terminator that GetWindowTextA writes; the resize
    // below cuts it off again. An empty text or a failed call gives an empty string.
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    const int copied = ::GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

// `control` must be a direct child of `form`, since ToolOf() registers it under its parent. The
// tooltip is owned by the form and destroyed with it.
HWND MakeToolTip(HWND form, HWND control) {
    HWND tooltip = ::CreateWindowExA(
        WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form, nullptr,
        reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(form, GWLP_HINSTANCE)), nullptr);
    TOOLINFOA tool = ToolOf(control, nullptr);
    ::SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    return tooltip;
}

// Takes the same control that MakeToolTip() was given; for another one the tooltip finds no tool
// to update.
void SetToolTipText(HWND tooltip, HWND control, const std::string& text) {
    TOOLINFOA tool = ToolOf(control, &text);
    ::SendMessageA(tooltip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
}

void ShowError(HWND owner, const std::string& text) {
    const std::string title(kProgramName);
    ::MessageBoxA(owner, text.c_str(), title.c_str(), MB_ICONERROR | MB_OK);
}

}  // namespace drovana::win32
