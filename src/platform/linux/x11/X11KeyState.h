#pragma once

#include "platform/KeyState.h"
#include "platform/linux/x11/X11Connection.h"
#include "platform/linux/x11/X11KeyLayout.h"

namespace drovana {

// System-wide key state from XQueryKeymap, by Windows virtual-key code: a code is down when one
// of the keys that the layout table gives it is down. Without a display no key is down.
class X11KeyState final : public KeyState {
public:
    X11KeyState(X11Connection& connection, X11KeyLayout& layout)
        : connection_(connection), layout_(layout) {}
    bool isKeyDown(int virtualKey) override;

private:
    X11Connection& connection_;
    X11KeyLayout& layout_;
};

}  // namespace drovana
