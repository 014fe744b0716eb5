#pragma once

#include <optional>
#include <string>

#include "ChildProcess.h"
#include "TempDir.h"

namespace drovana::testing {

// Xvfb on a display number claimed for it alone, optionally with openbox.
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
    int lastNumber_ = 0;  // a number whose server failed is not tried again
};

}  // namespace drovana::testing
