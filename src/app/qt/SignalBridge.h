#pragma once

#include <QObject>

class QSocketNotifier;

namespace drovana::qt {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the window thread, so that ending by a
// signal runs the same close as the close box. A signal handler may only write to a pipe.
class SignalBridge final : public QObject {
    Q_OBJECT

public:
    explicit SignalBridge(QObject* parent = nullptr);
    ~SignalBridge() override;

signals:
    void endRequested(int signalNumber);

private:
    void readPending();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace drovana::qt
