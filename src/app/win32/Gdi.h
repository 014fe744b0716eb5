#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

#include "app/WindowDescription.h"

namespace drovana::win32 {

// Owns a GDI font; DeleteObject on destruction.
class UniqueFont {
public:
    UniqueFont() = default;
    explicit UniqueFont(HFONT font) : font_(font) {}
    UniqueFont(UniqueFont&& other) noexcept : font_(std::exchange(other.font_, nullptr)) {}
    UniqueFont& operator=(UniqueFont&& other) noexcept {
        std::swap(font_, other.font_);
        return *this;
    }
    UniqueFont(const UniqueFont&) = delete;
    UniqueFont& operator=(const UniqueFont&) = delete;
    ~UniqueFont() {
        if (font_ != nullptr) {
            ::DeleteObject(font_);
        }
    }
    HFONT get() const { return font_; }

private:
    HFONT font_ = nullptr;
};

// The layouts are in pixels at this DPI (100 %).
inline constexpr int kDefaultDpi = 96;

// The DPI of the screen the window is on; the system's where Windows cannot tell per window
// (before Windows 10).
int WindowDpi(HWND window);

// A length in pixels at 96 DPI, in pixels at `dpi`.
int Scaled(int pixels, int dpi);
// A place at 96 DPI, at `dpi`. Its edges are scaled, so that controls that touch at 96 DPI
// still touch.
Place Scaled(const Place& place, int dpi);

// The fonts of the windows, all 8 points (11 pixels high at 96 DPI).
struct Fonts {
    UniqueFont normal;  // "MS Sans Serif"
    UniqueFont bold;    // "MS Sans Serif", bold
    UniqueFont edit;    // "Courier New"
    UniqueFont hint;    // "Segoe UI"

    static Fonts Create(int dpi);
};

// A child control at a position of its parent's client area, in the given font.
HWND MakeControl(HWND parent, const char* windowClass, std::string_view text, DWORD style,
                 Place place, int id, HFONT font, DWORD exStyle = 0);

// A bevel is drawn as one etched line (SS_ETCHEDHORZ) along the top or the bottom edge of its
// rectangle; where that line lies.
enum class LineEdge { Top, Bottom };
Place EtchedLinePlace(Place place, LineEdge edge);

// Paints an owner-drawn flat button ("speed button"): no frame until pressed, the caption in
// `textColour` (greyed while disabled).
void DrawFlatButton(const DRAWITEMSTRUCT& item, COLORREF textColour);

// The window's frame around a client area of this size, centred on the work area; the frame's
// metrics are those at `dpi`.
RECT CentredWindowRect(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int dpi);

std::string WindowText(HWND window);

// A tooltip over `control`, owned by its form; SetToolTipText changes what it says.
HWND MakeToolTip(HWND form, HWND control);
void SetToolTipText(HWND tooltip, HWND control, const std::string& text);

// A message box with the program's name and the error icon.
void ShowError(HWND owner, const std::string& text);

// The window procedure of a form class. The form passed to CreateWindowEx as the creation
// parameter gets every message from WM_NCCREATE on: attach(window) first, then handle(...),
// and attach(nullptr) at WM_NCDESTROY.
template <typename Form>
LRESULT CALLBACK FormWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        auto* form = static_cast<Form*>(create->lpCreateParams);
        form->attach(window);
        ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Form*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (form == nullptr) {
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        // The window's last message: the form lets go of it.
        form->attach(nullptr);
        ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
    return form->handle(message, wParam, lParam);
}

}  // namespace drovana::win32
