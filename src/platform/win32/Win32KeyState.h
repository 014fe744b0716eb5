#pragma once

#include "platform/KeyState.h"

namespace drovana {

// GetAsyncKeyState: down when the value is anything but zero (also "pressed since last asked").
class Win32KeyState final : public KeyState {
public:
    Win32KeyState() = default;
    bool isKeyDown(int virtualKey) override;
};

}  // namespace drovana
