// The least a Qt 6 Widgets program with a window and a tray icon carries: the yardstick that
// the program's start, memory and wake-ups are compared against. Built with WITH_TICK_TIMER it
// also runs an empty 500 ms timer, as the program ticks: the floor of the program's idle CPU.
#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::darkGreen);
    const QIcon icon(pixmap);
    QApplication::setWindowIcon(icon);

    QLabel label("Minimal Qt program");
    label.setWindowTitle("Minimal Qt program");
    Qt::WindowFlags flags =
        Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    flags |= QSystemTrayIcon::isSystemTrayAvailable() ? Qt::Tool : Qt::Dialog;
    label.setWindowFlags(flags);
    label.setFixedSize(361, 484);
    QSystemTrayIcon tray(icon);
    tray.setToolTip("Minimal Qt program");
    label.show();
#ifdef WITH_TICK_TIMER
    QTimer tick;
    tick.setInterval(500);
    tick.setTimerType(Qt::CoarseTimer);
    QObject::connect(&tick, &QTimer::timeout, [] {});
    tick.start();
#endif
    return QApplication::exec();
}
