#pragma once

#include <QIcon>
#include <QObject>
#include <functional>

class QSystemTrayIcon;

namespace drovana::qt {

// The program's icon at 16, 24, 32 and 48 pixels.
QIcon ProgramIcon();

// RxTrayIcon1: inactive at start, tooltip "Drovana", no menu so that a right click is a click.
QSystemTrayIcon* MakeTrayIcon(QObject* parent);

// Turns the mouse on the tray icon's own widget into clicks: a button pressed on the icon and
// released on it. Qt's X11 (XEmbed) icon would act on the press; installed on the application,
// this filter takes the icon's mouse events before it does.
class TrayClicks final : public QObject {
public:
    using IsIcon = std::function<bool(const QObject&)>;
    using OnClick = std::function<void(Qt::MouseButton)>;

    TrayClicks(IsIcon isIcon, OnClick onClick, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IsIcon isIcon_;
    OnClick onClick_;
    Qt::MouseButton pressed_ = Qt::NoButton;
};

// Whether the object is the widget of an XEmbed tray icon.
bool IsXEmbedTrayIcon(const QObject& object);

}  // namespace drovana::qt
