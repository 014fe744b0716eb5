#pragma once

#include <span>
#include <string_view>

namespace drovana {

// What a window is made of, without a toolkit: each view builds its widgets from these rows
// and adds only what is its own (event wiring, native styles).
enum class ControlKind {
    Label,
    BottomLine,  // a bevel drawn as the etched line along the bottom of its rectangle
    TopLine,     // the same along its top
    Edit,        // single-line edit
    FlatButton,  // a button without a frame until pressed
    PushButton,
    CheckBox,
    ClickArea,  // an invisible area that takes clicks (lies over a disabled control)
    StatusBar,
};

enum class Align { Left, Centre, Right };
enum class Face { Default, Mono, Hint };  // "MS Sans Serif", "Courier New", "Segoe UI"
enum class Colour { WindowText, Red, HotTracking };

struct Place {
    int left;
    int top;
    int width;
    int height;
};

struct Look {
    bool bold = false;
    Align align = Align::Left;
    Face face = Face::Default;
    Colour colour = Colour::WindowText;
    bool flat = false;         // edit: a thin line instead of the sunken border
    bool sizedToText = false;  // the width follows the caption, from the left edge
    bool elided = false;       // a text too long ends in "..."; the whole text is its tooltip
};

struct StartState {
    bool shown = true;
    bool enabled = true;
    bool readOnly = false;
};

struct ControlDescription {
    std::string_view name{};
    ControlKind kind = ControlKind::Label;
    Place place{};  // in the client area
    std::string_view caption{};
    Look look{};
    StartState start{};
    std::string_view about{};  // what the control is, for the reader
};

struct StatusPanel {
    int width;  // the last panel runs to the window's right edge
    Align align;
    std::string_view text;
};

// A fixed-size tool window with a close box, centred on the screen when first shown.
struct WindowDescription {
    std::string_view name;
    std::string_view caption;
    int clientWidth;
    int clientHeight;
    std::span<const ControlDescription> controls{};
    std::span<const StatusPanel> statusPanels{};
};

// The control of that name; std::out_of_range when the window has none.
const ControlDescription& FindControl(const WindowDescription& window, std::string_view name);
// Its position in `window.controls`.
std::size_t ControlIndex(const WindowDescription& window, std::string_view name);

}  // namespace drovana
