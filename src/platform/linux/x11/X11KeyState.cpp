#include "platform/linux/x11/X11KeyState.h"

#include <X11/Xlib.h>

#include <array>

namespace drovana {

bool X11KeyState::isKeyDown(int virtualKey) {
    const auto keycodes = layout_.keycodesOf(virtualKey);
    Display* display = connection_.display();
    if (keycodes.empty() || display == nullptr) {
        return false;
    }
    std::array<char, 32> keys{};
    XQueryKeymap(display, keys.data());
    for (const unsigned int code : keycodes) {
        const auto byte = static_cast<unsigned char>(keys[code / 8]);
        if ((byte & (1U << (code % 8))) != 0) {
            return true;
        }
    }
    return false;
}

}  // namespace drovana
