#include "app/qt/TrayIcon.h"

#include <QSystemTrayIcon>

#include "app/Messages.h"
#include "app/qt/FormBuilder.h"

namespace drovana::qt {

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        icon.addFile(QString(":/icons/drovana-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

QSystemTrayIcon* MakeTrayIcon(QObject* parent) {
    auto* tray = new QSystemTrayIcon(ProgramIcon(), parent);
    tray->setObjectName("RxTrayIcon1");
    tray->setToolTip(FromAnsi(kProgramName));
    return tray;
}

}  // namespace drovana::qt
