#include "app/qt/QtKeyMap.h"

#include <array>
#include <utility>

#include "platform/linux/x11/X11KeyTable.h"

namespace drovana::qt {
namespace {

struct KeyPair {
    int qtKey;
    int virtualKey;
};

// Searched from the top by Qt key, so a Qt key may stand here only once, while a virtual key may
// repeat. Qt reports the character typed, not the key, so both characters of one key lead to the
// same code: semicolon and colon give 186. The pairing is that of a US keyboard.
constexpr std::array<KeyPair, 48> kNamedKeys = {{
    {Qt::Key_Backspace, 8},
    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},
    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},
    {Qt::Key_AltGr, 18},
    {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},
    {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},
    {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},
    {Qt::Key_Print, 44},
    {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},
    {Qt::Key_Meta, 91},
    {Qt::Key_Super_L, 91},
    {Qt::Key_Super_R, 92},
    {Qt::Key_Menu, 93},
    {Qt::Key_Asterisk, 106},
    {Qt::Key_Plus, 107},
    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
    {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},
    {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},
    {Qt::Key_Underscore, 189},
    {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},
    {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220},
    {Qt::Key_BracketRight, 221},
    {Qt::Key_Apostrophe, 222},
}};

}  // namespace

int VirtualKeyFromQtKey(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        return qtKey;  // Qt and Windows share the ASCII codes of letters and digits
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F16) {
        // Both ranges run without gaps: F1 gives 112, F5 gives 116 and F16 gives 127.
        return 112 + (qtKey - Qt::Key_F1);
    }
    for (const auto& pair : kNamedKeys) {
        if (pair.qtKey == qtKey) {
            return pair.virtualKey;
        }
    }
    return 0;
}

int VirtualKeyOf(const QKeyEvent& event, X11KeyLayout* layout) {
    // Once the layout is available its answer is final; the keysym and the Qt key are not
    // consulted after it.
    if (layout != nullptr && event.nativeScanCode() != 0 && layout->available()) {
        return layout->virtualKeyOf(event.nativeScanCode());
    }
    const int fromKeysym = VirtualKeyFromKeysym(event.nativeVirtualKey());
    if (fromKeysym != 0) {
        return fromKeysym;
    }
    const int key = event.key();
    // Has to come before VirtualKeyFromQtKey, which knows no modifiers: 7 on the keypad gives 103
    // here, while 7 in the top row gives 55 there.
    if ((event.modifiers() & Qt::KeypadModifier) && key >= Qt::Key_0 && key <= Qt::Key_9) {
        return 96 + (key - Qt::Key_0);  // Num0 to Num9
    }
    return VirtualKeyFromQtKey(key);
}

}  // namespace drovana::qt
