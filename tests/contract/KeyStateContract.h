#pragma once

#include <chrono>
#include <functional>

#include "PortContract.h"
#include "platform/KeyState.h"

namespace drovana::contract {

// A key adapter and a keyboard to press its keys, as the user would.
class KeyStateHarness : public HarnessPart {
public:
    virtual KeyState& keys() = 0;
    // Holds down or lets go of the key with this virtual-key code; false when it cannot.
    virtual bool press(int virtualKey) = 0;
    virtual bool release(int virtualKey) = 0;
    // Lets a key event reach the adapter for at most `timeout`: true once `seen` holds.
    virtual bool waitFor(const std::function<bool()>& seen, std::chrono::milliseconds timeout) = 0;
};

using KeyStateAdapter = Adapter<KeyStateHarness>;
class KeyStateContract : public PortContract<KeyStateHarness> {};

}  // namespace drovana::contract
