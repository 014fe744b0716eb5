#pragma once

#include "platform/ForegroundWindow.h"

namespace drovana {

// GetForegroundWindow, then GetWindowTextA into a 256-byte buffer.
class Win32ForegroundWindow final : public ForegroundWindow {
public:
    Win32ForegroundWindow() = default;
    std::string foregroundTitle() override;
};

}  // namespace drovana
