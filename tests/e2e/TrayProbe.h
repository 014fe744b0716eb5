#pragma once

#include <string>

namespace drovana::testing {

// Whether a system tray has taken its selection on the display.
bool TrayIsReady(const std::string& display);

// The id (decimal) of the icon docked in the tray whose window has the WM_CLASS class
// `className`; empty if none.
std::string TrayIconWindow(const std::string& display, const std::string& className);

}  // namespace drovana::testing
