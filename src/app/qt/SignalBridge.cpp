/*
 * Carries end signals from the signal handler to the Qt event loop through a pipe. The handler
 * writes the signal number as one byte, the socket notifier wakes the loop, and readPending emits
 * endRequested from there. The pipe and the handlers belong to the whole process, so only one
 * SignalBridge may exist at a time.
 */
#include "app/qt/SignalBridge.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <csignal>

namespace drovana::qt {
namespace {

// The pipe must be reachable from the async handler, which can take no context.
int g_signalPipe[2] = {-1, -1};

void OnEndSignal(int signalNumber) {
    // The three signal numbers fit in one byte. The pipe does not block, so a full one drops the
    // byte instead of hanging the handler.
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

constexpr std::array<int, 3> kEndSignals = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

SignalBridge::SignalBridge(QObject* parent) : QObject(parent) {
    // Without a pipe no handler is installed, and the signals keep the action they had.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    notifier_ = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalBridge::readPending);
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kEndSignals) {
        sigaction(signalNumber, &action, nullptr);
    }
}

SignalBridge::~SignalBridge() {
    // The handlers go before the pipe does, so that none can write to a closed descriptor.
    for (int signalNumber : kEndSignals) {
        std::signal(signalNumber, SIG_DFL);
    }
    if (g_signalPipe[0] >= 0) {
        ::close(g_signalPipe[0]);
        ::close(g_signalPipe[1]);
        g_signalPipe[0] = g_signalPipe[1] = -1;
    }
}

void SignalBridge::readPending() {
    unsigned char byte = 0;
    // Reads until the pipe is empty, where the non-blocking read returns -1; signals that came
    // close together are each emitted.
    while (::read(g_signalPipe[0], &byte, 1) == 1) {
        emit endRequested(byte);
    }
}

}  // namespace drovana::qt
