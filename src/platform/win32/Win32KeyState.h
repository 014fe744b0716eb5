#pragma once

#include <array>

#include "platform/KeyState.h"

namespace drovana {

// GetAsyncKeyState: down while the key is down, and when it was pressed since it was last asked
// for while it was up then. A key held at the last query sets the "pressed since" bit by its
// auto-repeat alone: that is the same hold, not a new press, so one hold gives one report.
class Win32KeyState final : public KeyState {
public:
    Win32KeyState() = default;
    bool isKeyDown(int virtualKey) override;

private:
    std::array<bool, 256> downAtLastQuery_{};
};

}  // namespace drovana
