#include "platform/linux/x11/X11KeyState.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace drovana {

bool X11KeyState::isKeyDown(int virtualKey) {
    const auto keycodes = layout_.keycodesOf(virtualKey);
    Display* display = connection_.display();
    if (keycodes.empty() || display == nullptr) {
        return false;
    }
    if (!tried_) {
        tried_ = true;
        following_ = follow(display);
    }
    if (following_) {
        connection_.readEvents();
    } else {
        readKeymap(display);
    }
    for (const unsigned int code : keycodes) {
        if (code < kKeycodes && down_[code]) {
            return true;
        }
    }
    return false;
}

// Raw events come whatever window has the focus or a grab (XInput 2.1 on). The keymap is read
// after the events are asked for: a change in between arrives as an event and is applied after
// it, and a press or release applied twice leaves the same state.
bool X11KeyState::follow(Display* display) {
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &inputOpcode_, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success || major < 2 ||
        (major == 2 && minor < 1)) {
        return false;
    }
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> mask{};
    XISetMask(mask.data(), XI_RawKeyPress);
    XISetMask(mask.data(), XI_RawKeyRelease);
    XIEventMask events{.deviceid = XIAllMasterDevices,
                       .mask_len = static_cast<int>(mask.size()),
                       .mask = mask.data()};
    {
        X11ErrorTrap trap(display);
        XISelectEvents(display, DefaultRootWindow(display), &events, 1);
        if (trap.failed()) {
            return false;
        }
    }
    connection_.listen([this, display](const XEvent& key) { noteKey(display, key); });
    readKeymap(display);
    return true;
}

void X11KeyState::noteKey(Display* display, const XEvent& event) {
    if (event.type != GenericEvent || event.xcookie.extension != inputOpcode_) {
        return;
    }
    XEvent copy = event;
    XGenericEventCookie& cookie = copy.xcookie;
    if (!XGetEventData(display, &cookie)) {
        return;
    }
    if (cookie.evtype == XI_RawKeyPress || cookie.evtype == XI_RawKeyRelease) {
        const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
        if (raw->detail >= 0 && static_cast<std::size_t>(raw->detail) < kKeycodes) {
            down_[static_cast<std::size_t>(raw->detail)] = cookie.evtype == XI_RawKeyPress;
        }
    }
    XFreeEventData(display, &cookie);
}

void X11KeyState::readKeymap(Display* display) {
    std::array<char, 32> keys{};
    XQueryKeymap(display, keys.data());
    for (std::size_t code = 0; code < kKeycodes; ++code) {
        const auto byte = static_cast<unsigned char>(keys[code / 8]);
        down_[code] = (byte & (1U << (code % 8))) != 0;
    }
}

}  // namespace drovana
