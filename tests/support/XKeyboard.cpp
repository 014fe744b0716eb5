/*
 * Sends fake key events to an X display through XTEST and keeps a list of the keys it holds down.
 * Keys are found by keysym or by XKB position, and both ways end in send, the one place that
 * updates the list. The destructor releases what is left on it. If the display cannot be opened,
 * the lookups give keycode 0 and send throws.
 */
#include "XKeyboard.h"

// Before Xlib, whose macros (None, Bool ...) would clash with GoogleTest's names.
#include "TestSupport.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace drovana::testing {

Keyboard::Keyboard(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}

Keyboard::~Keyboard() {
    if (display_ == nullptr) {
        return;
    }
    for (const unsigned int keycode : held_) {
        XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
    }
    XSync(display_, False);
    XCloseDisplay(display_);
}

bool Keyboard::has(unsigned long keysym) const {
    return keycodeOf(keysym) != 0;
}

unsigned int Keyboard::keycodeOf(unsigned long keysym) const {
    // A keysym that no key carries also gives 0. The result names only the key, so a caller who
    // needs Shift must press it too.
    return display_ == nullptr ? 0 : XKeysymToKeycode(display_, keysym);
}

unsigned int Keyboard::keycodeAt(const std::string& keyName) const {
    if (display_ == nullptr) {
        return 0;
    }
    unsigned int found = 0;
    XkbDescPtr keyboard = XkbGetMap(display_, 0, XkbUseCoreKbd);
    if (keyboard != nullptr && XkbGetNames(display_, XkbKeyNamesMask, keyboard) == Success &&
        keyboard->names != nullptr && keyboard->names->keys != nullptr) {
        for (int keycode = keyboard->min_key_code; keycode <= keyboard->max_key_code; ++keycode) {
            const char* name = keyboard->names->keys[keycode].name;
            // A four-letter name such as "AE01" fills the field without a terminating NUL, hence
            // the bounded length.
            if (std::string(name, strnlen(name, XkbKeyNameLength)) == keyName) {
                found = static_cast<unsigned int>(keycode);
                break;
            }
        }
    }
    if (keyboard != nullptr) {
        XkbFreeKeyboard(keyboard, 0, True);
    }
    return found;
}

void Keyboard::send(unsigned int keycode, bool down) {
    if (display_ == nullptr || keycode == 0) {
        throw std::runtime_error("no such key on the test keyboard");
    }
    XTestFakeKeyEvent(display_, keycode, down ? True : False, CurrentTime);
    // Waits until the server has processed the event, so presses and releases arrive before later
    // steps of the test.
    XSync(display_, False);
    if (down) {
        held_.push_back(keycode);
    } else {
        // Drops every entry of the key: two presses need just one release.
        std::erase(held_, keycode);
    }
}

bool SetKeyboardLayout(const std::string& display, const std::string& layout) {
    ChildProcess tool({"/usr/bin/setxkbmap", "-display", display, layout});
    return ExitedWithZero(tool.wait(std::chrono::seconds(20)));
}

}  // namespace drovana::testing
