#pragma once

#include <string>
#include <vector>

namespace drovana::testing {

// X helpers of the tests. Each opens its own connection and survives windows that go away
// while it looks at them: those are skipped.

// Ids (decimal) of the viewable windows titled exactly `title`, in stacking order from the
// root down.
std::vector<std::string> VisibleWindows(const std::string& display, const std::string& title);

// Whether a system tray has taken its selection on the display.
bool TrayIsReady(const std::string& display);

// The id (decimal) of the icon docked in the tray whose window has the WM_CLASS class
// `className`; empty if none.
std::string TrayIconWindow(const std::string& display, const std::string& className);

// Whether the window manager has finished starting and frames a newly mapped window.
bool WindowManagerIsUp(const std::string& display);
bool WindowManagerManagesWindows(const std::string& display);

}  // namespace drovana::testing
