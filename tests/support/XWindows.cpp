/*
 * Looks at the windows of an X display for the tests: which titled windows are visible, whether a
 * tray and a window manager are ready, and where a tray icon sits. Each public function opens a
 * Connection, walks the window tree or reads properties with the helpers above it, and closes the
 * connection on return. The error handler is shared by the whole process, so Connection registers
 * its display in a locked set, and TrapErrors swallows errors for registered displays only. A
 * helper whose request fails returns an empty or None result, which the searches take as no match.
 */
#include "XWindows.h"

// Before Xlib, whose macros (None, Bool ...) would clash with GoogleTest's names.
#include "TestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

namespace drovana::testing {
namespace {

// Errors on the helpers' own connections (a window that vanished between two requests) are
// skipped; errors on any other connection of the test process go to the handler before.
std::mutex trapMutex;
// Guarded by trapMutex, because tests may use connections on several threads while the handler
// looks them up.
std::set<Display*> trappedConnections;
XErrorHandler previousHandler = nullptr;

// The lock is released before the previous handler runs, since that handler is foreign code and
// may take long or end the process, as Xlib's default one does.
int TrapErrors(Display* display, XErrorEvent* event) {
    {
        const std::lock_guard lock(trapMutex);
        if (trappedConnections.contains(display)) {
            return 0;
        }
    }
    return previousHandler != nullptr ? previousHandler(display, event) : 0;
}

struct Connection {
    explicit Connection(const std::string& name) : display(XOpenDisplay(name.c_str())) {
        static std::once_flag installed;
        // Xlib has one error handler per process. Installing it a second time would make
        // TrapErrors its own previous handler, and an error on a foreign connection would then
        // recurse without end.
        std::call_once(installed, [] { previousHandler = XSetErrorHandler(TrapErrors); });
        if (display != nullptr) {
            const std::lock_guard lock(trapMutex);
            trappedConnections.insert(display);
        }
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (display == nullptr) {
            return;
        }
        // Errors arrive asynchronously, so the outstanding ones are collected while the display is
        // still registered. It is taken out of the set only after closing, which can itself bring
        // in errors.
        XSync(display, False);
        XCloseDisplay(display);
        const std::lock_guard lock(trapMutex);
        trappedConnections.erase(display);
    }
    Display* display;
};

std::vector<Window> ChildrenOf(Display* display, Window window) {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0 &&
        children != nullptr) {
        // Copied so that Xlib's array can be freed here. Xlib lists children from the bottom of
        // the stack to the top, and the searches below keep that order.
        result.assign(children, children + count);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return result;
}

// None for the root window, which has no parent, and for a window whose query fails.
Window ParentOf(Display* display, Window window) {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, window, &root, &parent, &children, &count);
    if (children != nullptr) {
        XFree(children);
    }
    return parent;
}

// _NET_WM_NAME first, WM_NAME as the fallback; empty for a window that has gone.
std::string TitleOf(Display* display, Window window) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length is counted in 32-bit units, so at most 4096 bytes of a title are read. With
    // format 8, count is the number of bytes.
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && type == utf8 && format == 8) {
        title.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    if (!title.empty()) {
        return title;
    }
    XTextProperty property{};
    if (XGetWMName(display, window, &property) != 0 && property.value != nullptr) {
        // The bytes are taken as they are, without converting from the encoding that the property
        // names.
        title.assign(reinterpret_cast<const char*>(property.value), property.nitems);
        XFree(property.value);
    }
    return title;
}

std::string ClassOf(Display* display, Window window) {
    XClassHint hint{};
    std::string result;
    if (XGetClassHint(display, window, &hint) != 0) {
        if (hint.res_class != nullptr) {
            // WM_CLASS holds an instance name and a class name; just the class is compared, but
            // Xlib allocates both and both are freed.
            result = hint.res_class;
        }
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return result;
}

bool Viewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    // IsViewable requires every ancestor to be mapped as well, so a mapped window inside a hidden
    // frame does not count.
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

void CollectTitled(Display* display, Window window, const std::string& title,
                   std::vector<std::string>& found) {
    if (TitleOf(display, window) == title && Viewable(display, window)) {
        found.push_back(std::to_string(window));
    }
    // Children are searched even below a match, so a frame and its client that carry the same
    // title are both listed, the frame first.
    for (const Window child : ChildrenOf(display, window)) {
        CollectTitled(display, child, title, found);
    }
}

// A window of class `className` below one titled `within`, searched depth first.
Window FindClassWithin(Display* display, Window window, const std::string& className,
                       const std::string& within, bool inside, int depth) {
    // The class is tested before this window's own title is considered, so the window titled
    // `within` cannot match on its own account, only its descendants can. Once inside, the title
    // is no longer requested.
    if (inside && ClassOf(display, window) == className) {
        return window;
    }
    inside = inside || TitleOf(display, window) == within;
    // The window at depth 0 has been tested itself, but its children are not: a start at the root
    // with depth 8 reaches windows eight levels down.
    if (depth == 0) {
        return None;
    }
    for (const Window child : ChildrenOf(display, window)) {
        if (const Window found =
                FindClassWithin(display, child, className, within, inside, depth - 1);
            found != None) {
            return found;
        }
    }
    return None;
}

Window WindowProperty(Display* display, Window window, const char* name) {
    // With True no atom is created: a name unknown to the server means that no window can have the
    // property.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None) {
        return None;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Window value = None;
    if (XGetWindowProperty(display, window, atom, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_WINDOW && count == 1 && data != nullptr) {
        // Xlib hands out format 32 items as long, which takes 8 bytes on 64-bit Linux although the
        // value has 32 bits, so a whole long is copied.
        long raw = 0;
        std::memcpy(&raw, data, sizeof(raw));
        value = static_cast<Window>(raw);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return value;
}

}  // namespace

std::vector<std::string> VisibleWindows(const std::string& display, const std::string& title) {
    const Connection connection(display);
    std::vector<std::string> found;
    if (connection.display != nullptr) {
        CollectTitled(connection.display, DefaultRootWindow(connection.display), title, found);
    }
    return found;
}

bool TrayIsReady(const std::string& display) {
    const Connection connection(display);
    // The tray of screen 0 owns this selection while it runs; an owner of None means that no tray
    // has claimed it.
    return connection.display != nullptr &&
           XGetSelectionOwner(connection.display,
                              XInternAtom(connection.display, "_NET_SYSTEM_TRAY_S0", False)) !=
               None;
}

std::string TrayIconWindow(const std::string& display, const std::string& className) {
    const Connection connection(display);
    if (connection.display == nullptr) {
        return {};
    }
    // Docked icons are reparented into trayer's "panel" window (itself framed by the window
    // manager).
    Display* x = connection.display;
    const Window icon = FindClassWithin(x, DefaultRootWindow(x), className, "panel", false, 8);
    return icon == None ? std::string() : std::to_string(icon);
}

// It has published its check window and, with nothing else to focus, given that window the
// focus. Windows mapped before then are managed without being focused.
bool WindowManagerIsUp(const std::string& display) {
    const Connection connection(display);
    if (connection.display == nullptr) {
        return false;
    }
    Display* x = connection.display;
    const Window checkWindow = WindowProperty(x, DefaultRootWindow(x), "_NET_SUPPORTING_WM_CHECK");
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(x, &focus, &revertTo);
    // The test against None matters: without a window manager both values can be None and would
    // compare equal.
    return checkWindow != None && focus == checkWindow;
}

// Maps probe windows until the window manager has framed one: right after its start, openbox can
// leave a map request unanswered until the next event arrives.
bool WindowManagerManagesWindows(const std::string& display) {
    const Connection connection(display);
    if (connection.display == nullptr) {
        return false;
    }
    Display* x = connection.display;
    const Window root = DefaultRootWindow(x);
    bool managed = false;
    // 40 attempts of up to 500 ms each give the window manager about 20 seconds. Every new probe
    // brings a fresh map request, the event that can get a stalled one moving.
    for (int attempt = 0; attempt < 40 && !managed; ++attempt) {
        const Window probe = XCreateSimpleWindow(x, root, 0, 0, 10, 10, 0, 0, 0);
        XMapWindow(x, probe);
        XSync(x, False);
        // The probe is created directly below the root, so another parent shows that it was put
        // into a frame.
        managed =
            WaitUntil([&] { return ParentOf(x, probe) != root; }, std::chrono::milliseconds(500));
        XDestroyWindow(x, probe);
        XSync(x, False);
    }
    return managed;
}

}  // namespace drovana::testing
