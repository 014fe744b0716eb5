#pragma once

#include "platform/ForegroundWindow.h"
#include "platform/linux/X11Connection.h"

namespace drovana {

// The window in front: the window manager's _NET_ACTIVE_WINDOW when it publishes one, else the
// input focus; from there the first window up the tree that has a name.
class X11ForegroundWindow final : public ForegroundWindow {
public:
    explicit X11ForegroundWindow(X11Connection& connection) : connection_(connection) {}
    std::string foregroundTitle() override;

private:
    X11Connection& connection_;
};

}  // namespace drovana
