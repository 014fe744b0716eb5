#pragma once

#include <functional>
#include <string>
#include <vector>

struct _XDisplay;  // Xlib's Display; kept out of this header so that views need no X11 header
union _XEvent;     // Xlib's XEvent

namespace drovana {

// One Xlib connection, opened at first use and kept. Without a display it stays closed and
// every caller sees "no display". Use it from one thread only.
class X11Connection {
public:
    // An empty name means $DISPLAY.
    explicit X11Connection(std::string displayName = {});
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;
    ~X11Connection();

    // The open display, or nullptr when none can be opened (tried once).
    _XDisplay* display();

    // Each event read from now on is handed to `listener`, in the order the server sent them.
    void listen(std::function<void(const _XEvent&)> listener);
    // Reads the events that have arrived and hands them to the listeners; never waits. Costs
    // one look at the socket while nothing came and no request went out since the last read.
    void readEvents();

private:
    bool eventsMayWait() const;

    std::string displayName_;
    _XDisplay* display_ = nullptr;
    bool tried_ = false;
    unsigned long readAllBefore_ = 0;  // the next request number when all events were last read
    std::vector<std::function<void(const _XEvent&)>> listeners_;
};

// While alive, X protocol errors on `display` (a window that vanished between two requests) are
// recorded instead of ending the process; errors of other connections go to the previous
// handler. Scopes do not nest.
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(_XDisplay* display);
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;
    ~X11ErrorTrap();

    // Whether any request made so far in this scope failed (waits for the server's answers).
    bool failed();

private:
    _XDisplay* display_;
};

}  // namespace drovana
