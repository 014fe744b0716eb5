#pragma once

// gtest before the X11 headers: their macros (None, Bool) break its templates.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace drovana::testing {

// Presses keys through XTEST on its own connection, as a keyboard would.
class Keyboard {
public:
    explicit Keyboard(const std::string& display);
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;
    ~Keyboard();

    bool has(unsigned long keysym) const;
    void press(unsigned long keysym) { send(keysym, true); }
    void release(unsigned long keysym) { send(keysym, false); }

private:
    void send(unsigned long keysym, bool down);

    Display* display_;
    std::vector<KeyCode> held_;
};

}  // namespace drovana::testing
