/*
 * Makes the tray icon and turns raw mouse events on its widget into clicks. TrayClicks remembers
 * the last button pressed and calls onClick_ when the same button is released inside the icon;
 * events of other widgets pass through untouched.
 */
#include "app/qt/TrayIcon.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QMouseEvent>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>
#include <utility>

#include "app/Messages.h"
#include "app/qt/FormBuilder.h"

namespace drovana::qt {

QIcon ProgramIcon() {
    QIcon icon;
    // Read as BMP without guessing: guessing loads every image format plugin to ask it.
    for (int size : {16, 24, 32, 48}) {
        QImageReader reader(QString(":/icons/drovana-%1.bmp").arg(size), "bmp");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

QSystemTrayIcon* MakeTrayIcon(QObject* parent) {
    // The program's start has made the icon for its windows already.
    const QIcon windowIcon = QGuiApplication::windowIcon();
    auto* tray = new QSystemTrayIcon(windowIcon.isNull() ? ProgramIcon() : windowIcon, parent);
    tray->setObjectName("RxTrayIcon1");
    tray->setToolTip(FromAnsi(kProgramName));
    return tray;
}

}  // namespace drovana::qt

namespace drovana::qt {

TrayClicks::TrayClicks(IsIcon isIcon, OnClick onClick, QObject* parent)
    : QObject(parent), isIcon_(std::move(isIcon)), onClick_(std::move(onClick)) {}

bool TrayClicks::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease) {
        return false;
    }
    auto* icon = qobject_cast<QWidget*>(watched);
    if (icon == nullptr || !isIcon_(*icon)) {
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Qt sends the second press of a double click as MouseButtonDblClick, so it counts as a press
    // too and a double click gives two clicks.
    if (type != QEvent::MouseButtonRelease) {
        pressed_ = mouse->button();
        return true;
    }
    // Reading the button also clears it, so one press gives at most one click. Left down, right
    // down, left up: the right button is remembered, the left release does not match, and the
    // right release then finds NoButton.
    const Qt::MouseButton pressed = std::exchange(pressed_, Qt::NoButton);
    if (pressed == mouse->button() && icon->rect().contains(mouse->position().toPoint())) {
        onClick_(pressed);
    }
    // The release is consumed even when it made no click, as its press was.
    return true;
}

bool IsXEmbedTrayIcon(const QObject& object) {
    return object.inherits("QSystemTrayIconSys");
}

}  // namespace drovana::qt
