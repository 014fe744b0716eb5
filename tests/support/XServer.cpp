#include "XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "TestSupport.h"
#include "XWindows.h"

namespace drovana::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Display numbers are claimed machine-wide by a lock file each. Servers in other network
// namespaces (parallel isolated runs) do not see each other's sockets, so -displayfd alone gives
// them all the same number, and with it the same compiled-keymap file: one server's keymap
// load then fails ("Error loading new keyboard description"). Numbers from 200 up stay clear
// of the servers that pick the lowest free number.
constexpr int kFirstDisplay = 200;
constexpr int kDisplayCount = 400;

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

// A display number no other test server holds, and its lock. The lock file is opened without
// FD_CLOEXEC so that Xvfb inherits it and the number stays claimed as long as the server lives.
std::optional<std::pair<int, UniqueFd>> ClaimDisplayNumber(int after) {
    for (int number = std::max(after + 1, kFirstDisplay); number < kFirstDisplay + kDisplayCount;
         ++number) {
        const std::string path = "/tmp/drovana-tests-display-" + std::to_string(number) + ".lock";
        UniqueFd lock(::open(path.c_str(), O_RDWR | O_CREAT, 0666));
        if (lock && ::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
            return std::make_pair(number, std::move(lock));
        }
    }
    return std::nullopt;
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
    auto claim = ClaimDisplayNumber(lastNumber_);
    if (!claim) {
        failure_ = "no free display number";
        return false;
    }
    lastNumber_ = claim->first;
    int ready[2];
    if (::pipe(ready) != 0) {
        return false;
    }
    ::fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    // The write end must stay open across exec: Xvfb writes its display number there once it
    // listens. Without -noreset the server resets when its last client leaves, and a client
    // connecting at that moment is refused.
    xvfb_.emplace(std::vector<std::string>{"/usr/bin/Xvfb", ":" + std::to_string(claim->first),
                                           "-displayfd", std::to_string(ready[1]), "-noreset",
                                           "-screen", "0", "800x600x24", "-nolisten", "tcp"});
    ::close(ready[1]);
    ::fcntl(claim->second.get(), F_SETFD, FD_CLOEXEC);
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
