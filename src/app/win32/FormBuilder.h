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

    // Creates a child control of `form` for each described control (ClickArea rows make none:
    // the form takes those clicks).
    void build(HWND form, const Fonts& fonts) const;

    // Paints an owner-drawn flat button in its described colour.
    void drawFlatButton(const DRAWITEMSTRUCT& item) const;

private:
    const WindowDescription& window_;
    int first_;
};

// The described top-level window, its client area centred on the work area; `form` is the
// creation parameter that FormWindowProc attaches.
HWND CreateForm(HINSTANCE instance, const char* windowClass, const WindowDescription& window,
                DWORD style, DWORD exStyle, void* form);

// The client-area rectangle of a described control.
RECT ToRect(const Place& place);

// The colour a control's text is drawn in; `system` is the colour index of the plain text.
COLORREF TextColour(const ControlDescription* control, int system);

}  // namespace drovana::win32
