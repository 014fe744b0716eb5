#pragma once

#include <vector>

#include "app/Tachograph.h"

class QSystemTrayIcon;

namespace drovana::qt {

// Logs each notice on standard error with a time stamp; a notice with a title also goes to the
// desktop's notification service, or, without one, to the tray icon's balloon while it shows.
void ShowNotices(const std::vector<Notice>& notices, QSystemTrayIcon& tray);

}  // namespace drovana::qt
