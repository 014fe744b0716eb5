#pragma once

#include <chrono>
#include <functional>

#include "PortContract.h"
#include "platform/Sleeper.h"

namespace drovana::contract {

class SleeperHarness : public HarnessPart {
public:
    virtual Sleeper& sleeper() = 0;
    // How long the calls take on the adapter's clock (the wall clock for a real one).
    virtual std::chrono::milliseconds measure(const std::function<void()>& calls) = 0;
};

using SleeperAdapter = Adapter<SleeperHarness>;
class SleeperContract : public PortContract<SleeperHarness> {};

// For real sleepers: the steady clock.
std::chrono::milliseconds MeasureWallClock(const std::function<void()>& calls);

}  // namespace drovana::contract
