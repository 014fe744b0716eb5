#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/linux/x11/X11Connection.h"

namespace drovana {

// Windows virtual-key codes of the keys of the display's current keyboard layout, by X keycode:
// the one table that both the hotkey dialog (key events) and the chord detection (key states)
// use, so that what is recorded is what is detected.
//
// Letters, digits, F-keys and the named keys go by the key's unshifted symbol (a German Z key is
// 90, an AZERTY "1/&" key is 49); every other key by its position on a US keyboard (the OEM
// codes, 226 for the ISO key beside the left Shift). A key whose US position is a letter or digit
// that another key's symbol already claims gets a spare OEM code (223 first). The table is
// rebuilt when the keyboard mapping or the active group changes: the mapping and the group are
// read again only after the server has said that one of them changed (a core MappingNotify, an
// XKB map, keyboard or group change), so a lookup while nothing changed costs no request.
class X11KeyLayout {
public:
    explicit X11KeyLayout(X11Connection& connection) : connection_(connection) {}
    X11KeyLayout(const X11KeyLayout&) = delete;
    X11KeyLayout& operator=(const X11KeyLayout&) = delete;

    // Whether there is a display and so a table.
    bool available();
    // The code a key-down of `keycode` records, Shift, Ctrl and Alt side-neutral; 0 when the key
    // has none.
    int virtualKeyOf(unsigned int keycode);
    // The keycodes whose keys count as `virtualKey` being down: for 16, 17 and 18 both sides,
    // for 160 to 165 one side.
    std::vector<unsigned int> keycodesOf(int virtualKey);

private:
    static constexpr std::size_t kKeycodes = 256;

    // Reads the mapping and the group when the server said they may have changed; rebuilds the
    // table when either did. False without a display.
    bool refresh();
    void listenForChanges(_XDisplay* display);
    void noteChange(const _XEvent& event);
    void rebuild(const std::vector<std::string>& keyNames);

    X11Connection& connection_;
    bool listening_ = false;
    bool stale_ = true;      // the mapping or the group may have changed since they were read
    int xkbEventType_ = -1;  // the XKB extension's event code; -1 without the extension
    std::vector<unsigned long> mapping_;  // the server's core keyboard mapping, as last read
    int keysymsPerKeycode_ = 0;
    int minKeycode_ = 0;
    int group_ = -1;
    std::array<int, kKeycodes> codes_{};
    std::array<int, kKeycodes> sideCodes_{};
};

}  // namespace drovana
