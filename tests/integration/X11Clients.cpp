/*
 * Sends synthetic key events over a client connection and remembers which keycodes are down, so
 * that destroying the object releases those still held before the connection closes.
 */
#include "X11Clients.h"

#include <X11/extensions/XTest.h>

namespace drovana::testing {

Keyboard::Keyboard(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}

Keyboard::~Keyboard() {
    if (display_ != nullptr) {
        for (const KeyCode code : held_) {
            XTestFakeKeyEvent(display_, code, False, CurrentTime);
        }
        XCloseDisplay(display_);
    }
}

bool Keyboard::has(unsigned long keysym) const {
    return XKeysymToKeycode(display_, keysym) != 0;
}

void Keyboard::send(unsigned long keysym, bool down) {
    const KeyCode code = XKeysymToKeycode(display_, keysym);
    ASSERT_NE(code, 0) << "no key for keysym " << keysym;
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
    // Waits until the server has handled the event, so another connection asking next sees it.
    XSync(display_, False);
    if (down) {
        held_.push_back(code);
    } else {
        // Removes repeats too: one release undoes two presses.
        std::erase(held_, code);
    }
}

}  // namespace drovana::testing
