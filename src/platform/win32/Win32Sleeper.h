/*
 * Blocks the calling thread through Sleep and keeps no state between calls.
 */
#pragma once

#include "platform/Sleeper.h"

namespace drovana {

class Win32Sleeper final : public Sleeper {
public:
    Win32Sleeper() = default;
    void sleepMilliseconds(int milliseconds) override;
};

}  // namespace drovana
