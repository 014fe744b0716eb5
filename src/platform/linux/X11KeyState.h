#pragma once

#include "platform/KeyState.h"
#include "platform/linux/X11Connection.h"

namespace drovana {

// System-wide key state from XQueryKeymap, by Windows virtual-key code (see X11KeyTable.h).
// Without a display no key is down.
class X11KeyState final : public KeyState {
public:
    explicit X11KeyState(X11Connection& connection) : connection_(connection) {}
    bool isKeyDown(int virtualKey) override;

private:
    X11Connection& connection_;
};

}  // namespace drovana
