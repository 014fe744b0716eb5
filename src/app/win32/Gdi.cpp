#include "app/win32/Gdi.h"

#include <commctrl.h>

#include <string>

#include "app/Messages.h"

namespace drovana::win32 {
namespace {

UniqueFont MakeFont(const char* face, int weight) {
    return UniqueFont(::CreateFontA(-11, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                    DEFAULT_PITCH | FF_DONTCARE, face));
}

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

Fonts Fonts::Create() {
    return Fonts{MakeFont("MS Sans Serif", FW_NORMAL), MakeFont("MS Sans Serif", FW_BOLD),
                 MakeFont("Courier New", FW_NORMAL), MakeFont("Segoe UI", FW_NORMAL)};
}

HWND MakeControl(HWND parent, const char* windowClass, std::string_view text, DWORD style,
                 Place place, int id, HFONT font, DWORD exStyle) {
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

HWND MakeEtchedLine(HWND parent, Place place, LineEdge edge, int id) {
    const int top = edge == LineEdge::Top ? place.top : place.top + place.height - 2;
    return MakeControl(parent, "STATIC", "", SS_ETCHEDHORZ, {place.left, top, place.width, 2}, id,
                       nullptr);
}

void DrawFlatButton(const DRAWITEMSTRUCT& item, COLORREF textColour) {
    RECT area = item.rcItem;
    ::FillRect(item.hDC, &area, ::GetSysColorBrush(COLOR_BTNFACE));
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

RECT CentredWindowRect(int clientWidth, int clientHeight, DWORD style, DWORD exStyle) {
    RECT frame{0, 0, clientWidth, clientHeight};
    ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    RECT work{};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int left = work.left + (work.right - work.left - width) / 2;
    const int top = work.top + (work.bottom - work.top - height) / 2;
    return RECT{left, top, left + width, top + height};
}

std::string WindowText(HWND window) {
    const int length = ::GetWindowTextLengthA(window);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    const int copied = ::GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

HWND MakeToolTip(HWND form, HWND control) {
    HWND tooltip = ::CreateWindowExA(
        WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form, nullptr,
        reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(form, GWLP_HINSTANCE)), nullptr);
    TOOLINFOA tool = ToolOf(control, nullptr);
    ::SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    return tooltip;
}

void SetToolTipText(HWND tooltip, HWND control, const std::string& text) {
    TOOLINFOA tool = ToolOf(control, &text);
    ::SendMessageA(tooltip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
}

void ShowError(HWND owner, const std::string& text) {
    const std::string title(kProgramName);
    ::MessageBoxA(owner, text.c_str(), title.c_str(), MB_ICONERROR | MB_OK);
}

}  // namespace drovana::win32
