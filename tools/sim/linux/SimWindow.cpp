/*
 * Shows a plain X11 window over a display connection of its own and gives it the focus. Open
 * creates the window, names it and calls show(), which maps it and goes on to focus(); that waits
 * until the window can be seen before it asks for the focus. Xlib buffers requests, so setTitle,
 * show and hide end with a flush or a sync to get them to the server. shown_ holds what was last
 * asked for, and focus() does nothing while it is false.
 */
#include "SimWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>

namespace drovana::sim {
namespace {

// Limits how long focus() can hold up its caller when the window does not become viewable.
constexpr auto kMapTimeout = std::chrono::seconds(3);
constexpr long kNetActiveFromPager = 2;  // a pager's request is not refused as focus stealing

}  // namespace

std::unique_ptr<SimWindow> SimWindow::Open(std::string_view title, const std::string& displayName,
                                           std::string& error) {
    // A null name makes Xlib use $DISPLAY.
    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (display == nullptr) {
        error = "cannot open the X display " +
                (displayName.empty() ? std::string("given by $DISPLAY") : displayName);
        return nullptr;
    }
    const int screen = DefaultScreen(display);
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 40, 40, 480, 270, 1,
                            BlackPixel(display, screen), WhitePixel(display, screen));
    XClassHint classHint{};
    // Xlib takes non-const pointers here, hence a string of its own. XSetClassHint copies the text
    // into a window property, so the string may go afterwards.
    std::string className = "drovana-sim";
    classHint.res_name = className.data();
    classHint.res_class = className.data();
    XSetClassHint(display, window, &classHint);
    // Selected before the window is mapped, so that the map event arrives and ends the poll in
    // waitUntilViewable early.
    XSelectInput(display, window, StructureNotifyMask);
    // From here on the object owns the window and the connection, and its destructor releases
    // both.
    auto simWindow = std::make_unique<SimWindow>(Token{}, display, window);
    simWindow->setTitle(title);
    simWindow->show();
    return simWindow;
}

SimWindow::SimWindow(Token, Display* display, unsigned long window)
    : display_(display), window_(window) {}

SimWindow::~SimWindow() {
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

// Sets the title twice: XStoreName fills the old WM_NAME property, which has no mark for UTF-8,
// and _NET_WM_NAME carries the same bytes declared as UTF-8. Format 8 means that the length counts
// bytes.
void SimWindow::setTitle(std::string_view title) {
    const std::string text(title);
    XStoreName(display_, window_, text.c_str());
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False),
                    XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
    XFlush(display_);
}

void SimWindow::show() {
    // Must be set before focus(), which otherwise returns at once.
    shown_ = true;
    XMapRaised(display_, window_);
    XFlush(display_);
    focus();
}

void SimWindow::hide() {
    shown_ = false;
    XUnmapWindow(display_, window_);
    XSync(display_, False);
}

// A window manager that follows the EWMH convention stores a window id in this property of the
// root window. The True argument only looks the atom up; None means that no client has ever named
// it, so no such manager can have run on this server.
bool SimWindow::hasWindowManager() {
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) {
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, XA_WINDOW, &type,
                       &format, &count, &after, &data);
    if (data != nullptr) {
        XFree(data);
    }
    return type == XA_WINDOW && count == 1;
}

// Asks the server for the state in each round instead of trusting the events, which serve only to
// end the wait early. Without events it looks again every 20 ms until the deadline.
bool SimWindow::waitUntilViewable() {
    const auto deadline = std::chrono::steady_clock::now() + kMapTimeout;
    for (;;) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display_, window_, &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // The window manager maps it in its own time: wait for the server to tell something.
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        ::poll(&connection, 1, 20);
        // Events left unread would keep the connection readable, and poll would then return at
        // once each time.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
        }
    }
}

void SimWindow::focus() {
    // Setting the focus to a window that is not viewable is an X error, and Xlib's default handler
    // ends the program on it.
    if (!shown_ || !waitUntilViewable()) {
        return;
    }
    XRaiseWindow(display_, window_);
    // With a window manager the focus is its decision, so the request goes as a message to the
    // root window, where the manager listens. Without one nobody would answer, and the focus is
    // set directly.
    if (hasWindowManager()) {
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = window_;
        request.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
        request.xclient.format = 32;
        request.xclient.data.l[0] = kNetActiveFromPager;
        request.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, DefaultRootWindow(display_), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &request);
    } else {
        XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    }
    XSync(display_, False);
}

}  // namespace drovana::sim
