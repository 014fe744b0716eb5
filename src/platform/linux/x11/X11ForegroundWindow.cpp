#include "platform/linux/x11/X11ForegroundWindow.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace drovana {
namespace {

constexpr std::size_t kMaxTitleBytes = 255;
constexpr long kTitleReadLongs = 64;  // 256 bytes: one more than a title may keep
constexpr int kMaxClimb = 64;
constexpr long kWatchedEvents = PropertyChangeMask | StructureNotifyMask;

struct XFreeDeleter {
    void operator()(void* data) const { XFree(data); }
};
using XData = std::unique_ptr<unsigned char, XFreeDeleter>;

struct Property {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    XData data;
};

std::optional<Property> ReadProperty(Display* display, Window window, Atom name, long longs) {
    Property property;
    unsigned long bytesAfter = 0;
    unsigned char* raw = nullptr;
    const int status =
        XGetWindowProperty(display, window, name, 0, longs, False, AnyPropertyType, &property.type,
                           &property.format, &property.count, &bytesAfter, &raw);
    property.data.reset(raw);
    if (status != Success || property.type == None) {
        return std::nullopt;
    }
    return property;
}

// The window the window manager calls active; nullopt when it publishes no such property.
std::optional<Window> ActiveWindowProperty(Display* display) {
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", True);
    if (active == None) {
        return std::nullopt;
    }
    const auto property = ReadProperty(display, DefaultRootWindow(display), active, 1);
    if (!property || property->type != XA_WINDOW || property->format != 32 ||
        property->count != 1) {
        return std::nullopt;
    }
    // Format-32 data comes as an array of long, whatever the size of the wire value.
    long value = 0;
    std::memcpy(&value, property->data.get(), sizeof(value));
    return static_cast<Window>(value);
}

Window FocusWindow(Display* display) {
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display, &focus, &revertTo);
    return focus == PointerRoot ? None : focus;
}

std::string NameOf(Display* display, Window window) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    for (const Atom name : {netName, static_cast<Atom>(XA_WM_NAME)}) {
        const auto property = ReadProperty(display, window, name, kTitleReadLongs);
        if (!property || property->format != 8 || property->count == 0 ||
            (name == netName && property->type != utf8)) {
            continue;
        }
        std::string title(reinterpret_cast<const char*>(property->data.get()), property->count);
        title = title.substr(0, std::min(title.find('\0'), kMaxTitleBytes));
        if (!title.empty()) {
            return title;
        }
    }
    return {};
}

std::optional<Window> ParentOf(Display* display, Window window) {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return std::nullopt;
    }
    if (children != nullptr) {
        XFree(children);
    }
    return parent;
}

// With `path`, each window is watched before its name is read, so no change slips in between.
std::string TitleUpFrom(Display* display, Window window, std::vector<unsigned long>* path) {
    const Window root = DefaultRootWindow(display);
    for (int step = 0; step < kMaxClimb && window != None && window != root; ++step) {
        if (path != nullptr) {
            XSelectInput(display, window, kWatchedEvents);
            path->push_back(window);
        }
        std::string title = NameOf(display, window);
        if (!title.empty()) {
            return title;
        }
        const auto parent = ParentOf(display, window);
        if (!parent) {
            return {};
        }
        window = *parent;
    }
    return {};
}

}  // namespace

std::string X11ForegroundWindow::foregroundTitle() {
    Display* display = connection_.display();
    if (display == nullptr) {
        return {};
    }
    if (!rootWatched_) {
        XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
        activeAtom_ = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        netNameAtom_ = XInternAtom(display, "_NET_WM_NAME", False);
        rootWindow_ = DefaultRootWindow(display);
        connection_.listen([this](const XEvent& event) { noteChange(event); });
        rootWatched_ = true;
    }
    connection_.readEvents();
    if (known_) {
        return title_;
    }
    std::vector<unsigned long> path;
    std::string title;
    bool failed = false;
    bool followed = false;
    {
        X11ErrorTrap trap(display);
        const auto active = ActiveWindowProperty(display);
        followed = active.has_value();
        title = TitleUpFrom(display, active ? *active : FocusWindow(display),
                            followed ? &path : nullptr);
        failed = trap.failed();
    }
    watchOnly(display, path);
    // A window that vanished half-way is no window, whatever was read before the error.
    known_ = followed && !failed;
    title_ = failed ? std::string() : std::move(title);
    return title_;
}

void X11ForegroundWindow::noteChange(const XEvent& event) {
    const Window window = event.xany.window;
    const auto watched = [this](Window candidate) {
        return std::find(watched_.begin(), watched_.end(), candidate) != watched_.end();
    };
    if (event.type == PropertyNotify) {
        const Atom name = event.xproperty.atom;
        if ((window == rootWindow_ && name == activeAtom_) ||
            (watched(window) && (name == netNameAtom_ || name == XA_WM_NAME))) {
            known_ = false;
        }
    } else if (event.type == DestroyNotify || event.type == ReparentNotify) {
        if (watched(window) || watched(event.xdestroywindow.window)) {
            known_ = false;
        }
    }
}

// Stops watching the windows no longer on the path; those that are gone meanwhile do not matter.
void X11ForegroundWindow::watchOnly(Display* display, const std::vector<unsigned long>& windows) {
    std::vector<unsigned long> dropped;
    for (const unsigned long window : watched_) {
        if (std::find(windows.begin(), windows.end(), window) == windows.end()) {
            dropped.push_back(window);
        }
    }
    if (!dropped.empty()) {
        X11ErrorTrap trap(display);
        for (const unsigned long window : dropped) {
            XSelectInput(display, window, NoEventMask);
        }
    }
    watched_ = windows;
}

}  // namespace drovana
