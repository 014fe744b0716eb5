#include "platform/linux/x11/X11KeyTable.h"

#include <X11/keysym.h>

#include <array>
#include <initializer_list>
#include <vector>

namespace drovana {
namespace {

struct KeyRow {
    int virtualKey;
    // Keysyms of the key itself; the state query looks for these keys.
    std::vector<unsigned long> keysyms;
    // Further keysyms the same key produces in a key event (shifted symbols, keypad without
    // NumLock); they only map back to the code.
    std::vector<unsigned long> alsoFrom;
};

// Punctuation keys: on other layouts these go by their position, not by their symbol.
bool IsPunctuationCode(int virtualKey) {
    return (virtualKey >= 186 && virtualKey <= 192) || (virtualKey >= 219 && virtualKey <= 222);
}

std::vector<KeyRow> BuildTable() {
    // Side-neutral rows stand before the one-sided ones, so a Shift key event maps back to 16.
    std::vector<KeyRow> rows = {
        {8, {XK_BackSpace}, {}},
        {9, {XK_Tab}, {XK_ISO_Left_Tab}},
        {13, {XK_Return, XK_KP_Enter}, {}},
        {16, {XK_Shift_L, XK_Shift_R}, {}},
        {17, {XK_Control_L, XK_Control_R}, {}},
        {18, {XK_Alt_L, XK_Alt_R}, {XK_Meta_L, XK_Meta_R, XK_ISO_Level3_Shift}},
        {19, {XK_Pause}, {XK_Break}},
        {20, {XK_Caps_Lock}, {}},
        {27, {XK_Escape}, {}},
        {32, {XK_space}, {}},
        {33, {XK_Prior}, {}},
        {34, {XK_Next}, {}},
        {35, {XK_End}, {}},
        {36, {XK_Home}, {}},
        {37, {XK_Left}, {}},
        {38, {XK_Up}, {}},
        {39, {XK_Right}, {}},
        {40, {XK_Down}, {}},
        {44, {XK_Print}, {XK_Sys_Req}},
        {45, {XK_Insert}, {}},
        {46, {XK_Delete}, {}},
        {91, {XK_Super_L}, {}},
        {92, {XK_Super_R}, {}},
        {93, {XK_Menu}, {}},
        {106, {XK_KP_Multiply}, {}},
        {107, {XK_KP_Add}, {}},
        {109, {XK_KP_Subtract}, {}},
        {110, {XK_KP_Decimal}, {XK_KP_Delete, XK_KP_Separator}},
        {111, {XK_KP_Divide}, {}},
        {144, {XK_Num_Lock}, {}},
        {145, {XK_Scroll_Lock}, {}},
        {160, {XK_Shift_L}, {}},
        {161, {XK_Shift_R}, {}},
        {162, {XK_Control_L}, {}},
        {163, {XK_Control_R}, {}},
        {164, {XK_Alt_L}, {}},
        {165, {XK_Alt_R}, {}},
        {186, {XK_semicolon}, {XK_colon}},
        {187, {XK_equal}, {XK_plus}},
        {188, {XK_comma}, {XK_less}},
        {189, {XK_minus}, {XK_underscore}},
        {190, {XK_period}, {XK_greater}},
        {191, {XK_slash}, {XK_question}},
        {192, {XK_grave}, {XK_asciitilde}},
        {219, {XK_bracketleft}, {XK_braceleft}},
        {220, {XK_backslash}, {XK_bar}},
        {221, {XK_bracketright}, {XK_braceright}},
        {222, {XK_apostrophe}, {XK_quotedbl}},
    };
    // The shifted symbols of the digit keys 0 to 9 on a US keyboard.
    constexpr std::array<unsigned long, 10> kShiftedDigits = {
        XK_parenright, XK_exclam,      XK_at,        XK_numbersign, XK_dollar,
        XK_percent,    XK_asciicircum, XK_ampersand, XK_asterisk,   XK_parenleft};
    // Keypad digits with NumLock off: Insert, End, Down, PageDown, Begin, ... stay keypad keys.
    constexpr std::array<unsigned long, 10> kKeypadWithoutNumLock = {
        XK_KP_Insert, XK_KP_End,   XK_KP_Down, XK_KP_Next, XK_KP_Left,
        XK_KP_Begin,  XK_KP_Right, XK_KP_Home, XK_KP_Up,   XK_KP_Prior};
    for (int i = 0; i < 10; ++i) {
        const auto index = static_cast<std::size_t>(i);
        rows.push_back({48 + i, {XK_0 + static_cast<unsigned long>(i)}, {kShiftedDigits[index]}});
        rows.push_back(
            {96 + i, {XK_KP_0 + static_cast<unsigned long>(i)}, {kKeypadWithoutNumLock[index]}});
    }
    for (int i = 0; i < 26; ++i) {
        const auto offset = static_cast<unsigned long>(i);
        rows.push_back({65 + i, {XK_a + offset}, {XK_A + offset}});
    }
    for (int i = 0; i < 16; ++i) {
        rows.push_back({112 + i, {XK_F1 + static_cast<unsigned long>(i)}, {}});
    }
    return rows;
}

const std::vector<KeyRow>& Table() {
    static const std::vector<KeyRow> table = BuildTable();
    return table;
}

bool Contains(const std::vector<unsigned long>& keysyms, unsigned long keysym) {
    for (const unsigned long candidate : keysyms) {
        if (candidate == keysym) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::span<const unsigned long> KeysymsOfVirtualKey(int virtualKey) {
    for (const KeyRow& row : Table()) {
        if (row.virtualKey == virtualKey) {
            return row.keysyms;
        }
    }
    return {};
}

int NamedVirtualKeyFromKeysym(unsigned long keysym) {
    if (keysym >= XK_0 && keysym <= XK_9) {
        return 48 + static_cast<int>(keysym - XK_0);  // not by the shifted symbols of the row
    }
    const int code = VirtualKeyFromKeysym(keysym);
    return IsPunctuationCode(code) || (code >= 48 && code <= 57) ? 0 : code;
}

int SideVirtualKeyFromKeysym(unsigned long keysym) {
    switch (keysym) {
        case XK_Shift_L:
            return 160;
        case XK_Shift_R:
            return 161;
        case XK_Control_L:
            return 162;
        case XK_Control_R:
            return 163;
        case XK_Alt_L:
        case XK_Meta_L:
            return 164;
        case XK_Alt_R:
        case XK_Meta_R:
        case XK_ISO_Level3_Shift:
            return 165;
        default:
            return 0;
    }
}

int VirtualKeyFromKeysym(unsigned long keysym) {
    if (keysym == 0) {  // NoSymbol
        return 0;
    }
    for (const KeyRow& row : Table()) {
        if (Contains(row.keysyms, keysym) || Contains(row.alsoFrom, keysym)) {
            return row.virtualKey;
        }
    }
    return 0;
}

}  // namespace drovana
