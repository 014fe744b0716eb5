#pragma once

#include <memory>
#include <string>

#include "PortContract.h"
#include "platform/SingleInstance.h"

namespace drovana::contract {

// Another process holding the guard until it is killed.
class GuardHolder : public HarnessPart {
public:
    // Whether the process got the guard.
    virtual bool holds() const = 0;
    // Ends the process at once, as a crash would, and waits for its end.
    virtual void kill() = 0;
};

class SingleInstanceHarness : public HarnessPart {
public:
    virtual SingleInstance& instance() = 0;
    virtual std::string uniqueName(const std::string& prefix) = 0;
    // Whether another process, trying now, gets the guard (it gives it up as it ends).
    virtual bool anotherProcessAcquires(const std::string& name) = 0;
    // Starts another process that takes the guard and keeps it; nullptr when it cannot start.
    virtual std::unique_ptr<GuardHolder> startHolder(const std::string& name) = 0;
};

using SingleInstanceAdapter = Adapter<SingleInstanceHarness>;
class SingleInstanceContract : public PortContract<SingleInstanceHarness> {};

}  // namespace drovana::contract
