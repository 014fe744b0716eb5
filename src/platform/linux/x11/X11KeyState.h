#pragma once

#include <array>

#include "platform/KeyState.h"
#include "platform/linux/x11/X11Connection.h"
#include "platform/linux/x11/X11KeyLayout.h"

namespace drovana {

// System-wide key state by Windows virtual-key code: a code is down when one of the keys that
// the layout table gives it is down. Without a display no key is down.
//
// The state is followed from the raw key events the server sends to the root window whatever
// window has the focus (XInput 2): the keyboard is asked for once (XQueryKeymap), and then a
// query costs a look at what the server sent, not a round trip at every tick. Without XInput 2
// each query asks the keyboard.
class X11KeyState final : public KeyState {
public:
    X11KeyState(X11Connection& connection, X11KeyLayout& layout)
        : connection_(connection), layout_(layout) {}
    bool isKeyDown(int virtualKey) override;

private:
    static constexpr std::size_t kKeycodes = 256;

    bool follow(_XDisplay* display);
    void noteKey(_XDisplay* display, const _XEvent& event);
    void readKeymap(_XDisplay* display);

    X11Connection& connection_;
    X11KeyLayout& layout_;
    bool tried_ = false;
    bool following_ = false;
    int inputOpcode_ = -1;
    std::array<bool, kKeycodes> down_{};
};

}  // namespace drovana
