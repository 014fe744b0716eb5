#pragma once

namespace drovana {

class KeyState {
public:
    KeyState() = default;
    KeyState(const KeyState&) = delete;
    KeyState& operator=(const KeyState&) = delete;
    virtual ~KeyState() = default;

    // Whether the key with this Windows virtual-key code is down, system-wide. A code that no
    // key has is never down.
    virtual bool isKeyDown(int virtualKey) = 0;
};

}  // namespace drovana
