#pragma once

#include <optional>
#include <string>

#include "ChildProcess.h"
#include "TempDir.h"

namespace drovana::testing {

// Xvfb on a display number it picks itself (-displayfd), optionally with openbox.
class XServer {
public:
    explicit XServer(bool withWindowManager = false);
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer();

    // ":N", or empty when the server did not start.
    const std::string& display() const { return display_; }
    // Why display() is empty.
    const std::string& failure() const { return failure_; }

private:
    bool start(bool withWindowManager);
    void stop();

    std::optional<ChildProcess> xvfb_;
    std::optional<ChildProcess> windowManager_;
    TempDir home_;
    std::string display_;
    std::string failure_;
};

}  // namespace drovana::testing
