#pragma once

#include <string>

#include "PortContract.h"
#include "platform/ForegroundWindow.h"

namespace drovana::contract {

// A foreground adapter and a desktop to put windows in front on.
class ForegroundWindowHarness : public HarnessPart {
public:
    virtual ForegroundWindow& foreground() = 0;
    // Puts a window with this 8-bit title in front, in place of the one shown before; true once
    // it is there.
    virtual bool showInFront(const std::string& title) = 0;
};

using ForegroundWindowAdapter = Adapter<ForegroundWindowHarness>;
class ForegroundWindowContract : public PortContract<ForegroundWindowHarness> {};

}  // namespace drovana::contract
