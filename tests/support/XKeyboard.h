#pragma once

#include <string>
#include <vector>

struct _XDisplay;

namespace drovana::testing {

// Presses keys through XTEST on its own connection, as a keyboard would; keys still held are
// released at the end.
class Keyboard {
public:
    explicit Keyboard(const std::string& display);
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;
    ~Keyboard();

    bool has(unsigned long keysym) const;
    void press(unsigned long keysym) { send(keycodeOf(keysym), true); }
    void release(unsigned long keysym) { send(keycodeOf(keysym), false); }
    // The key at an XKB position ("AE01", "LSGT"), whatever the layout gives it.
    unsigned int keycodeAt(const std::string& keyName) const;
    void pressAt(const std::string& keyName) { send(keycodeAt(keyName), true); }
    void releaseAt(const std::string& keyName) { send(keycodeAt(keyName), false); }

private:
    unsigned int keycodeOf(unsigned long keysym) const;
    void send(unsigned int keycode, bool down);

    _XDisplay* display_;
    std::vector<unsigned int> held_;
};

// Sets the keyboard layout of the display with setxkbmap; whether that worked.
bool SetKeyboardLayout(const std::string& display, const std::string& layout);

}  // namespace drovana::testing
