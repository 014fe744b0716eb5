#include "app/qt/DesktopNotice.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QSystemTrayIcon>
#include <QVariantMap>
#include <cstdio>
#include <ctime>

#include "app/LogLine.h"
#include "app/Messages.h"
#include "app/qt/FormBuilder.h"

namespace drovana::qt {

namespace {

// Notify is a blocking call, so a daemon that does not answer holds the caller this long before
// the balloon is tried.
constexpr int kDbusTimeoutMs = 2000;
constexpr int kBalloonMs = 20000;

// org.freedesktop.Notifications: shown by whatever notification daemon the desktop runs.
bool SendToNotificationService(const QString& title, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusInterface service("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                           "org.freedesktop.Notifications", bus);
    if (!service.isValid()) {
        return false;
    }
    service.setTimeout(kDbusTimeoutMs);
    // 0 replaces no earlier notification, and -1 leaves the display time to the daemon. Notify
    // returns its id as an unsigned number; an error or a reply of another type is invalid and
    // counts as not shown.
    const QDBusReply<unsigned> reply =
        service.call("Notify", FromAnsi(kProgramName), 0U, QString("drovana"), title, body,
                     QStringList(), QVariantMap(), -1);
    return reply.isValid();
}

}  // namespace

void ShowNotices(const std::vector<Notice>& notices, QSystemTrayIcon& tray) {
    for (const Notice& notice : notices) {
        std::fprintf(stderr, "%s\n", LogLine(std::time(nullptr), notice.text).c_str());
        const std::string_view noticeTitle = NoticeTitle(notice.kind);
        if (noticeTitle.empty()) {
            continue;
        }
        const QString body = FromAnsi(notice.text);
        const QString title = FromAnsi(noticeTitle);
        if (!SendToNotificationService(title, body) && QSystemTrayIcon::isSystemTrayAvailable() &&
            tray.isVisible()) {
            tray.showMessage(title, body, QSystemTrayIcon::Warning, kBalloonMs);
        }
    }
}

}  // namespace drovana::qt
