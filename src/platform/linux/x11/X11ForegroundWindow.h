#pragma once

#include <string>
#include <vector>

#include "platform/ForegroundWindow.h"
#include "platform/linux/x11/X11Connection.h"

namespace drovana {

// The window in front: the window manager's _NET_ACTIVE_WINDOW when it publishes one, else the
// input focus; from there the first window up the tree that has a name.
//
// Under a window manager the answer is kept and followed by events: the root's active window,
// and the names and places of the windows from the active one up to the named one, are watched,
// so a call while nothing changed costs no request to the server (only a look at what it sent).
// The input focus has no such event and is asked for at every call.
class X11ForegroundWindow final : public ForegroundWindow {
public:
    explicit X11ForegroundWindow(X11Connection& connection) : connection_(connection) {}
    std::string foregroundTitle() override;

private:
    void noteChange(const _XEvent& event);
    void watchOnly(_XDisplay* display, const std::vector<unsigned long>& windows);

    X11Connection& connection_;
    bool rootWatched_ = false;
    unsigned long activeAtom_ = 0;   // _NET_ACTIVE_WINDOW, interned once the root is watched
    unsigned long netNameAtom_ = 0;  // _NET_WM_NAME
    unsigned long rootWindow_ = 0;
    bool known_ = false;  // `title_` holds until an event says otherwise
    std::string title_;
    std::vector<unsigned long> watched_;  // X window ids
};

}  // namespace drovana
