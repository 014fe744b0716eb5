#include "platform/linux/x11/X11Connection.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>

namespace drovana {
namespace {

// Xlib's error handler is one process-wide C callback without a context pointer, so the state
// of the active trap has to live at file scope. `display` is null while no trap is active.
struct TrapState {
    Display* display = nullptr;
    bool failed = false;
    XErrorHandler previous = nullptr;
};
thread_local TrapState tTrapState;
std::atomic<XErrorHandler> gPreviousHandler{nullptr};

int RecordError(Display* display, XErrorEvent* event) {
    if (tTrapState.display != nullptr && tTrapState.display == display) {
        tTrapState.failed = true;
        return 0;
    }
    const XErrorHandler previous = gPreviousHandler.load();
    return previous != nullptr ? previous(display, event) : 0;
}

// Waits for the server only while requests are without their answer: errors come in order, so
// once the last request is answered every error before it has been handled.
void SyncUnanswered(Display* display) {
    if (XNextRequest(display) - 1 != XLastKnownRequestProcessed(display)) {
        XSync(display, False);
    }
}

}  // namespace

X11Connection::X11Connection(std::string displayName) : displayName_(std::move(displayName)) {}

X11Connection::~X11Connection() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

Display* X11Connection::display() {
    if (!tried_) {
        tried_ = true;
        display_ = XOpenDisplay(displayName_.empty() ? nullptr : displayName_.c_str());
    }
    return display_;
}

void X11Connection::listen(std::function<void(const XEvent&)> listener) {
    listeners_.push_back(std::move(listener));
}

void X11Connection::readEvents() {
    if (display_ == nullptr || !eventsMayWait()) {
        return;
    }
    while (XPending(display_) > 0) {  // reads what has arrived, never waits
        XEvent event{};
        XNextEvent(display_, &event);
        for (const auto& listener : listeners_) {
            listener(event);
        }
    }
    readAllBefore_ = XNextRequest(display_);
}

// Cheaper than XPending (two reads of the socket and its locking) at every tick. Looking at the
// socket is not enough after a request: waiting for its answer has read the events that came
// before it off the socket into Xlib's queue.
bool X11Connection::eventsMayWait() const {
    if (XNextRequest(display_) != readAllBefore_ || XQLength(display_) > 0) {
        return true;
    }
    pollfd connection{.fd = ConnectionNumber(display_), .events = POLLIN, .revents = 0};
    return poll(&connection, 1, 0) != 0;
}

X11ErrorTrap::X11ErrorTrap(Display* display) : display_(display) {
    SyncUnanswered(display_);  // errors of earlier requests are not ours to catch
    tTrapState = TrapState{display_, false, nullptr};
    tTrapState.previous = XSetErrorHandler(RecordError);
    gPreviousHandler.store(tTrapState.previous);
}

X11ErrorTrap::~X11ErrorTrap() {
    SyncUnanswered(display_);
    XSetErrorHandler(tTrapState.previous);
    tTrapState.display = nullptr;
}

bool X11ErrorTrap::failed() {
    SyncUnanswered(display_);
    return tTrapState.failed;
}

}  // namespace drovana
