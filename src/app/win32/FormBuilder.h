#pragma once

#include <windows.h>

#include <string_view>

#include "app/WindowDescription.h"
#include "app/win32/Gdi.h"

namespace drovana::win32 {

// The controls of a described window and their ids: the first control gets `first`, the others
// follow in the description's order.
class FormControls {
public:
    FormControls(const WindowDescription& window, int first) : window_(window), first_(first) {}

    const WindowDescription& window() const { return window_; }
    int id(std::string_view name) const;
    // The description of the control with that id; nullptr for an id not of this window.
    const ControlDescription* find(int id) const;

    // Creates a child control of `form` for each described control at its place scaled to
    // `dpi` (ClickArea rows make none: the form takes those clicks).
    void build(HWND form, const Fonts& fonts, int dpi) const;
    // Moves the built controls to their places at `dpi`, each in its font of `fonts`.
    void rescale(HWND form, const Fonts& fonts, int dpi) const;

    // Paints an owner-drawn flat button in its described colour.
    void drawFlatButton(const DRAWITEMSTRUCT& item) const;
    // WM_CTLCOLORSTATIC: the brush for a label of a described colour; nullptr for the others,
    // which the default handling draws.
    HBRUSH colourLabel(WPARAM dc, LPARAM label) const;

private:
    const WindowDescription& window_;
    int first_;
};

// The described top-level window, hidden, its client area scaled to the DPI of its screen and
// centred on the work area; `form` is the creation parameter that FormWindowProc attaches.
HWND CreateForm(HINSTANCE instance, const char* windowClass, const WindowDescription& window,
                DWORD style, DWORD exStyle, void* form);

// The DPI a form is laid out for, and its fonts at that DPI: first its screen's, then each one
// that WM_DPICHANGED brings (the window moved to a screen of another scale, or the scale changed).
class FormScale {
public:
    // Builds the controls on `form` at the DPI of its screen.
    void build(HWND form, const FormControls& controls);
    // WM_DPICHANGED: new fonts and places at `dpi`, the window to the frame Windows suggests.
    void change(HWND form, const FormControls& controls, int dpi, const RECT& suggested);
    int dpi() const { return dpi_; }

private:
    Fonts fonts_;
    int dpi_ = kDefaultDpi;
};

// The client-area rectangle of a described control.
RECT ToRect(const Place& place);

// The colour a control's text is drawn in; `system` is the colour index of the plain text.
COLORREF TextColour(const ControlDescription* control, int system);

}  // namespace drovana::win32
