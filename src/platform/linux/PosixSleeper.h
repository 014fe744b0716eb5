#pragma once

#include "platform/Sleeper.h"

namespace drovana {

class PosixSleeper final : public Sleeper {
public:
    PosixSleeper() = default;
    // Sleeps the full time, also when a signal interrupts the wait.
    void sleepMilliseconds(int milliseconds) override;
};

}  // namespace drovana
