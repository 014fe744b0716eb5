#pragma once

#include <string>

namespace drovana {

class ForegroundWindow {
public:
    ForegroundWindow() = default;
    ForegroundWindow(const ForegroundWindow&) = delete;
    ForegroundWindow& operator=(const ForegroundWindow&) = delete;
    virtual ~ForegroundWindow() = default;

    // 8-bit title of the window in front, at most 255 bytes; empty when there is no window,
    // no title, or an error.
    virtual std::string foregroundTitle() = 0;
};

}  // namespace drovana
