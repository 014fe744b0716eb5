/*
 * Asks the X server whether a tray is present and which window is a program's docked icon. Each
 * query opens its own connection and closes it on return, and a display that cannot be opened
 * gives "no tray" or an empty id. The icon is found by walking the window tree from the root,
 * matching names and classes on the way.
 */
#include "TrayProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace drovana::testing {
namespace {

struct DisplayCloser {
    // unique_ptr does not call its deleter for null, so a failed XOpenDisplay never gets here.
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Windows come and go while the tree is walked; a vanished one is simply skipped.
int IgnoreErrors(Display*, XErrorEvent*) {
    // Xlib's default handler would end the process on such an error. Xlib ignores the value
    // returned.
    return 0;
}

Window OwnerOfTray(Display* display) {
    // The suffix S0 stands for screen 0. No owner is reported as None, which is zero.
    return XGetSelectionOwner(display, XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False));
}

std::string NameOf(Display* display, Window window) {
    XTextProperty property{};
    std::string result;
    if (XGetWMName(display, window, &property) != 0 && property.value != nullptr) {
        result.assign(reinterpret_cast<const char*>(property.value), property.nitems);
        XFree(property.value);
    }
    return result;
}

std::string ClassOf(Display* display, Window window) {
    XClassHint hint{};
    std::string result;
    if (XGetClassHint(display, window, &hint) != 0) {
        if (hint.res_class != nullptr) {
            result = hint.res_class;
        }
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return result;
}

// A window of class `className` below one named `within`, searched depth first.
Window FindClassWithin(Display* display, Window window, const std::string& className,
                       const std::string& within, bool inside, int depth) {
    // Tested before `inside` is updated, so the window named `within` cannot match itself, only
    // those below it.
    if (inside && ClassOf(display, window) == className) {
        return window;
    }
    inside = inside || NameOf(display, window) == within;
    // At depth 0 the window itself has been tested but its children are not visited: a start of 8
    // reaches eight levels below the root.
    if (depth == 0) {
        return 0;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // A window that vanished since its parent was listed fails here and counts as having no match.
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return 0;
    }
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        found = FindClassWithin(display, children[i], className, within, inside, depth - 1);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

}  // namespace

bool TrayIsReady(const std::string& display) {
    DisplayPtr connection(XOpenDisplay(display.c_str()));
    return connection && OwnerOfTray(connection.get()) != 0;
}

std::string TrayIconWindow(const std::string& display, const std::string& className) {
    DisplayPtr connection(XOpenDisplay(display.c_str()));
    if (!connection) {
        return {};
    }
    XSetErrorHandler(IgnoreErrors);
    // Docked icons are reparented into trayer's "panel" window (itself framed by the window
    // manager).
    Display* x = connection.get();
    const Window icon = FindClassWithin(x, DefaultRootWindow(x), className, "panel", false, 8);
    XSync(x, False);
    return icon == 0 ? std::string() : std::to_string(icon);
}

}  // namespace drovana::testing
