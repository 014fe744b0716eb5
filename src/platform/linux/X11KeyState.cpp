/*
 * Answers a key query by taking one snapshot of the server's key bitmap and testing each keysym's
 * keycode in it until one is down.
 */
#include "platform/linux/X11KeyState.h"

#include <X11/Xlib.h>

#include <array>

#include "platform/linux/X11KeyTable.h"

namespace drovana {

bool X11KeyState::isKeyDown(int virtualKey) {
    const auto keysyms = KeysymsOfVirtualKey(virtualKey);
    Display* display = connection_.display();
    if (keysyms.empty() || display == nullptr) {
        return false;
    }
    std::array<char, 32> keys{};
    XQueryKeymap(display, keys.data());
    for (const unsigned long keysym : keysyms) {
        const unsigned int code = XKeysymToKeycode(display, keysym);
        // Keycode 38, for example, is bit 6 of byte 4; code 0 means no key has the keysym.
        const auto byte = static_cast<unsigned char>(keys[code / 8]);
        if (code != 0 && (byte & (1U << (code % 8))) != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace drovana
