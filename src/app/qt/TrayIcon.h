#pragma once

#include <QIcon>

class QObject;
class QSystemTrayIcon;

namespace drovana::qt {

// The program's icon at 16, 24, 32 and 48 pixels.
QIcon ProgramIcon();

// RxTrayIcon1: inactive at start, tooltip "Drovana", no menu so that a right click is a click.
QSystemTrayIcon* MakeTrayIcon(QObject* parent);

}  // namespace drovana::qt
