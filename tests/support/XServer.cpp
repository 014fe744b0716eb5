#include "XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "TestSupport.h"
#include "XWindows.h"

namespace drovana::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kXvfbStartLock = "/tmp/drovana-tests-xvfb-start.lock";

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

}  // namespace

XServer::XServer(bool withWindowManager) {
    // A server whose window manager does not come up (seen once in a long run) is replaced by
    // a fresh one before the test is given up.
    for (int attempt = 0; attempt < 2; ++attempt) {
        failure_.clear();
        if (start(withWindowManager)) {
            return;
        }
        stop();
    }
}

bool XServer::start(bool withWindowManager) {
    // Xvfb servers that pick their display numbers at the same moment can end up on one number:
    // test processes start theirs one at a time.
    const UniqueFd startLock(::open(kXvfbStartLock, O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (startLock) {
        ::flock(startLock.get(), LOCK_EX);
    }
    int ready[2];
    if (::pipe(ready) != 0) {
        return false;
    }
    ::fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    // The write end must stay open across exec: Xvfb writes its display number there. Without
    // -noreset the server resets when its last client leaves, and a client connecting at that
    // moment is refused.
    xvfb_.emplace(std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", std::to_string(ready[1]),
                                           "-noreset", "-screen", "0", "800x600x24", "-nolisten",
                                           "tcp"});
    ::close(ready[1]);
    UniqueFd readEnd(ready[0]);
    std::string number;
    pollfd wait{readEnd.get(), POLLIN, 0};
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    char c = 0;
    while (::poll(&wait, 1, MillisecondsLeft(deadline)) > 0 && ::read(readEnd.get(), &c, 1) == 1 &&
           c != '\n') {
        number += c;
    }
    if (number.empty()) {
        failure_ = "Xvfb gave no display number within 20 s";
        return false;
    }
    display_ = ":" + number;
    if (startLock) {
        ::flock(startLock.get(), LOCK_UN);
    }
    if (withWindowManager) {
        windowManager_.emplace(std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"},
                               Environment{
                                   {"DISPLAY", display_},
                                   {"HOME", home_.path()},
                                   {"XDG_CONFIG_HOME", home_.file("config")},
                                   {"XDG_CACHE_HOME", home_.file("cache")},
                               });
        if (!WaitUntil([&] { return WindowManagerIsUp(display_); }, std::chrono::seconds(20))) {
            failure_ = "openbox did not come up on " + display_ + " within 20 s";
        } else if (!WindowManagerManagesWindows(display_)) {
            failure_ = "openbox on " + display_ + " framed no window within 20 s";
        }
        if (!failure_.empty()) {
            display_.clear();
        }
    }
    return !display_.empty();
}

void XServer::stop() {
    if (windowManager_) {
        windowManager_->signal(SIGTERM);
        windowManager_->wait(std::chrono::seconds(5));
    }
    if (xvfb_) {
        xvfb_->signal(SIGTERM);
        xvfb_->wait(std::chrono::seconds(5));
    }
    windowManager_.reset();
    xvfb_.reset();
}

XServer::~XServer() {
    stop();
}

}  // namespace drovana::testing
