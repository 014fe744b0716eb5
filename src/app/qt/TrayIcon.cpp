#include "app/qt/TrayIcon.h"

#include <QImageReader>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "app/Messages.h"
#include "app/qt/FormBuilder.h"

namespace drovana::qt {

QIcon ProgramIcon() {
    QIcon icon;
    // Read as PNG without guessing: guessing loads every image format plugin to ask it.
    for (int size : {16, 24, 32, 48}) {
        QImageReader reader(QString(":/icons/drovana-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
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
