/*
 * Turns a WindowDescription into a Win32 window with child controls, and lays the same controls
 * out again when the DPI changes. CreateForm makes the top-level window; FormScale::build then
 * makes the fonts for its DPI and lets FormControls create the children, and FormScale::change
 * repeats fonts and places for a new DPI. A control's id is the form's first id plus its index in
 * the description, so names, ids and descriptions are matched without a table. Text colours are
 * worked out when a control paints, through colourLabel and drawFlatButton, which the form calls
 * from its message handler.
 */
#include "app/win32/FormBuilder.h"

#include <commctrl.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace drovana::win32 {
namespace {

// Weighted brightness from 0 (black) to 255 (white); the weights add up to 1000, hence the
// division.
int Luminance(COLORREF colour) {
    return (299 * GetRValue(colour) + 587 * GetGValue(colour) + 114 * GetBValue(colour)) / 1000;
}

// The system's hot-tracking colour, unless it is too faint to read on the button face (Wine's
// default scheme makes it light grey): then the Windows default blue.
COLORREF HotTrackingTextColour() {
    // On a face of RGB(240, 240, 240), luminance 240, a hot colour of RGB(0, 102, 204) has 83: the
    // contrast is -157 and the colour stays. RGB(192, 192, 192) gives -48, within 80 either way,
    // and is replaced.
    const COLORREF hot = ::GetSysColor(COLOR_HOTLIGHT);
    const int contrast = Luminance(hot) - Luminance(::GetSysColor(COLOR_BTNFACE));
    return (contrast > 80 || contrast < -80) ? hot : RGB(0, 102, 204);
}

// The font a control's text is in; nullptr for a line, which has none.
HFONT FontOf(const ControlDescription& control, const Fonts& fonts) {
    if (control.kind == ControlKind::BottomLine || control.kind == ControlKind::TopLine) {
        return nullptr;
    }
    const Look& look = control.look;
    // A Mono or Hint face wins over `bold`, which counts only for the default face.
    switch (look.face) {
        case Face::Mono:
            return fonts.edit.get();
        case Face::Hint:
            return fonts.hint.get();
        case Face::Default:
            break;
    }
    return look.bold ? fonts.bold.get() : fonts.normal.get();
}

// Fixed-size labels clip a text that does not fit instead of wrapping it out of sight; an elided
// one ends in "..." and takes the mouse for its tooltip.
DWORD LabelStyle(const Look& look) {
    // Tested before the alignment: an elided label is left-aligned whatever `align` says.
    // SS_NOPREFIX shows an ampersand as itself instead of underlining the next letter.
    if (look.elided) {
        return SS_LEFTNOWORDWRAP | SS_NOPREFIX | SS_ENDELLIPSIS | SS_NOTIFY;
    }
    switch (look.align) {
        case Align::Centre:
            return SS_CENTER | SS_NOPREFIX;
        case Align::Right:
            return SS_RIGHT | SS_NOPREFIX;
        case Align::Left:
            break;
    }
    return SS_LEFTNOWORDWRAP | SS_NOPREFIX;
}

// ES_READONLY is an edit style, and other window classes give the same bit another meaning, so
// `readOnly` belongs on Edit rows.
DWORD StateStyle(const StartState& start) {
    return (start.enabled ? 0 : WS_DISABLED) | (start.readOnly ? ES_READONLY : 0);
}

// A label sized to its text keeps its left edge.
Place SizedToText(HWND form, Place place, std::string_view text, HFONT font) {
    // Starts as the described size, so the label keeps its described width when there is no device
    // context to measure with.
    SIZE extent{place.width, place.height};
    if (HDC dc = ::GetDC(form)) {
        // A fresh device context holds the system font, so the label's own must be selected for
        // the width to be right. The old one goes back before the release, because a font still
        // selected somewhere cannot be deleted cleanly.
        HGDIOBJ old = ::SelectObject(dc, font);
        ::GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &extent);
        ::SelectObject(dc, old);
        ::ReleaseDC(form, dc);
    }
    return {place.left, place.top, static_cast<int>(extent.cx), place.height};
}

// Where a control lies at `dpi`; a label sized to its text is measured in `font`.
Place PlaceAt(HWND form, const ControlDescription& control, HFONT font, int dpi) {
    // Scaling comes first, so an etched line is placed along the edge of the scaled rectangle.
    const Place place = Scaled(control.place, dpi);
    switch (control.kind) {
        case ControlKind::BottomLine:
            return EtchedLinePlace(place, LineEdge::Bottom);
        case ControlKind::TopLine:
            return EtchedLinePlace(place, LineEdge::Top);
        case ControlKind::Label:
            return control.look.sizedToText ? SizedToText(form, place, control.caption, font)
                                            : place;
        default:
            return place;
    }
}

// SB_SETPARTS wants right edges, not widths. The widths are added up at 96 DPI and each sum is
// scaled, so rounding does not pile up from panel to panel. Widths of 50, 70 and 30 at 96 DPI give
// 50, 120 and, in place of 150, -1.
void SetPanelEdges(HWND bar, const WindowDescription& window, int dpi) {
    std::vector<int> rightEdges;
    int right = 0;
    for (const StatusPanel& panel : window.statusPanels) {
        right += panel.width;
        rightEdges.push_back(Scaled(right, dpi));
    }
    if (!rightEdges.empty()) {
        rightEdges.back() = -1;  // the last panel runs to the window's edge
    }
    ::SendMessageA(bar, SB_SETPARTS, rightEdges.size(),
                   reinterpret_cast<LPARAM>(rightEdges.data()));
}

// CCS_NORESIZE and CCS_NOPARENTALIGN keep the bar at its described place; a status bar would
// otherwise fit itself to the bottom of its parent.
HWND MakeStatusBar(HWND form, const WindowDescription& window, Place place, int id, HFONT font,
                   int dpi) {
    HWND bar = ::CreateWindowExW(
        0, STATUSCLASSNAMEW, nullptr,
        WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, place.left,
        place.top, place.width, place.height, form,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
        reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(form, GWLP_HINSTANCE)), nullptr);
    ::SendMessageA(bar, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The parts must exist before the loop sets their texts: a new bar has only one.
    SetPanelEdges(bar, window, dpi);
    for (std::size_t i = 0; i < window.statusPanels.size(); ++i) {
        const StatusPanel& panel = window.statusPanels[i];
        // A tab before the text centres it, two right-align it.
        const std::string prefix = panel.align == Align::Centre  ? "\t"
                                   : panel.align == Align::Right ? "\t\t"
                                                                 : "";
        // The copy also ends the text with a null character, which the message needs and a
        // string_view does not promise.
        const std::string text = prefix + std::string(panel.text);
        ::SendMessageA(bar, SB_SETTEXTA, i, reinterpret_cast<LPARAM>(text.c_str()));
    }
    return bar;
}

HWND MakeFormControl(HWND form, const WindowDescription& window, const ControlDescription& control,
                     int id, const Fonts& fonts, int dpi) {
    const HFONT font = FontOf(control, fonts);
    const Place place = PlaceAt(form, control, font, dpi);
    const DWORD state = StateStyle(control.start);
    switch (control.kind) {
        case ControlKind::Label:
            return MakeControl(form, "STATIC", control.caption, LabelStyle(control.look) | state,
                               place, id, font);
        case ControlKind::BottomLine:
        case ControlKind::TopLine:
            return MakeControl(form, "STATIC", "", SS_ETCHEDHORZ, place, id, nullptr);
        case ControlKind::Edit:
            return MakeControl(form, "EDIT", control.caption,
                               ES_AUTOHSCROLL | state | (control.look.flat ? WS_BORDER : 0), place,
                               id, font, control.look.flat ? 0 : WS_EX_CLIENTEDGE);
        // BS_OWNERDRAW makes the button ask its parent to paint it with WM_DRAWITEM, which the
        // form passes to drawFlatButton.
        case ControlKind::FlatButton:
            return MakeControl(form, "BUTTON", control.caption, BS_OWNERDRAW | state, place, id,
                               font);
        case ControlKind::PushButton:
            return MakeControl(form, "BUTTON", control.caption, BS_PUSHBUTTON | state, place, id,
                               font);
        // BS_CHECKBOX does not change its own mark on a click; the form sets it with BM_SETCHECK
        // once the click has been dealt with.
        case ControlKind::CheckBox:
            return MakeControl(form, "BUTTON", control.caption, BS_CHECKBOX | state, place, id,
                               font);
        case ControlKind::StatusBar:
            return MakeStatusBar(form, window, place, id, font, dpi);
        case ControlKind::ClickArea:
            break;
    }
    return nullptr;
}

}  // namespace

// With a first id of 100, the control at index 3 gets id 103.
int FormControls::id(std::string_view name) const {
    return first_ + static_cast<int>(ControlIndex(window_, name));
}

// The reverse of id(): 103 - 100 finds index 3. The index stays signed until it is checked, so an
// id below `first_` is refused instead of wrapping to a huge unsigned number. The pointer leads
// into the description itself and is valid as long as that is.
const ControlDescription* FormControls::find(int id) const {
    const int index = id - first_;
    if (index < 0 || static_cast<std::size_t>(index) >= window_.controls.size()) {
        return nullptr;
    }
    return &window_.controls[static_cast<std::size_t>(index)];
}

void FormControls::build(HWND form, const Fonts& fonts, int dpi) const {
    for (const ControlDescription& control : window_.controls) {
        HWND made = MakeFormControl(form, window_, control, id(control.name), fonts, dpi);
        if (made != nullptr && !control.start.shown) {
            ::ShowWindow(made, SW_HIDE);
        }
    }
}

// Places are worked out from the 96 DPI description, not from where the controls are now, so
// repeated changes of DPI add no rounding error.
void FormControls::rescale(HWND form, const Fonts& fonts, int dpi) const {
    for (const ControlDescription& control : window_.controls) {
        HWND made = ::GetDlgItem(form, id(control.name));
        if (made == nullptr) {
            continue;  // a click area has no window
        }
        const HFONT font = FontOf(control, fonts);
        if (font != nullptr) {
            ::SendMessageA(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        }
        const Place place = PlaceAt(form, control, font, dpi);
        ::SetWindowPos(made, nullptr, place.left, place.top, place.width, place.height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
        // The part edges are in pixels and do not follow the bar's new size, so they are sent
        // again.
        if (control.kind == ControlKind::StatusBar) {
            SetPanelEdges(made, window_, dpi);
        }
    }
}

// Windows also sends WM_CTLCOLORSTATIC for read-only and disabled edits; like a label in the plain
// colour, these get nullptr if their colour is WindowText. The brush returned belongs to the
// system and must not be deleted.
HBRUSH FormControls::colourLabel(WPARAM dc, LPARAM label) const {
    const ControlDescription* control = find(::GetDlgCtrlID(reinterpret_cast<HWND>(label)));
    if (control == nullptr || control->look.colour == Colour::WindowText) {
        return nullptr;
    }
    // The text background is the same colour as the brush; otherwise the letters would stand in a
    // box of another colour.
    HDC context = reinterpret_cast<HDC>(dc);
    ::SetTextColor(context, TextColour(control, COLOR_WINDOWTEXT));
    ::SetBkColor(context, ::GetSysColor(COLOR_BTNFACE));
    return ::GetSysColorBrush(COLOR_BTNFACE);
}

void FormControls::drawFlatButton(const DRAWITEMSTRUCT& item) const {
    DrawFlatButton(item, TextColour(find(static_cast<int>(item.CtlID)), COLOR_BTNTEXT));
}

HWND CreateForm(HINSTANCE instance, const char* windowClass, const WindowDescription& window,
                DWORD style, DWORD exStyle, void* form) {
    const RECT frame =
        CentredWindowRect(window.clientWidth, window.clientHeight, style, exStyle, kDefaultDpi);
    const std::string caption(window.caption);
    HWND created = ::CreateWindowExA(exStyle, windowClass, caption.c_str(), style, frame.left,
                                     frame.top, frame.right - frame.left, frame.bottom - frame.top,
                                     nullptr, nullptr, instance, form);
    // Only a window knows the DPI of its screen: the size for it comes after.
    const int dpi = created != nullptr ? WindowDpi(created) : kDefaultDpi;
    // A failed creation leaves `dpi` at kDefaultDpi, so this block does not run with a null
    // window.
    if (dpi != kDefaultDpi) {
        const RECT scaled = CentredWindowRect(
            Scaled(window.clientWidth, dpi), Scaled(window.clientHeight, dpi), style, exStyle, dpi);
        ::SetWindowPos(created, nullptr, scaled.left, scaled.top, scaled.right - scaled.left,
                       scaled.bottom - scaled.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return created;
}

// Call it once per window, since a second call would add a second set of controls with the same
// ids. The controls only borrow their fonts: `fonts_` has to stay alive while they use them.
void FormScale::build(HWND form, const FormControls& controls) {
    dpi_ = WindowDpi(form);
    fonts_ = Fonts::Create(dpi_);
    controls.build(form, fonts_, dpi_);
}

// `suggested` is taken as it comes: another size or position could put the window mostly on the
// other screen and bring a further WM_DPICHANGED.
void FormScale::change(HWND form, const FormControls& controls, int dpi, const RECT& suggested) {
    Fonts next = Fonts::Create(dpi);
    controls.rescale(form, next, dpi);
    // The controls hold the new fonts now: the swap leaves the old ones in `next`, which
    // deletes them on leaving.
    std::swap(fonts_, next);
    dpi_ = dpi;
    ::SetWindowPos(form, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    ::RedrawWindow(form, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// Right and bottom lie just outside the place: left 10, top 20, width 30 and height 40 give 10,
// 20, 40, 60.
RECT ToRect(const Place& place) {
    return RECT{place.left, place.top, place.left + place.width, place.top + place.height};
}

// A null control, which find() returns for a foreign id, is treated as plain text and gets the
// system colour.
COLORREF TextColour(const ControlDescription* control, int system) {
    switch (control == nullptr ? Colour::WindowText : control->look.colour) {
        case Colour::Red:
            return RGB(255, 0, 0);
        case Colour::HotTracking:
            return HotTrackingTextColour();
        case Colour::WindowText:
            break;
    }
    return ::GetSysColor(system);
}

}  // namespace drovana::win32
