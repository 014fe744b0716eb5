#pragma once

#include <memory>
#include <string>

#include "PortContract.h"
#include "platform/NamedEvents.h"

namespace drovana::contract {

// An event made by the other side (the plugin), which takes its signals.
class OwnedEvent : public HarnessPart {
public:
    // Takes a pending signal without waiting; false when none is pending.
    virtual bool takeSignal() = 0;
};

class NamedEventsHarness : public HarnessPart {
public:
    virtual NamedEvents& events() = 0;
    virtual std::string uniqueName(const std::string& prefix) = 0;
    // Makes an event with no signal pending; nullptr when it cannot be made.
    virtual std::unique_ptr<OwnedEvent> create(const std::string& name) = 0;
};

using NamedEventsAdapter = Adapter<NamedEventsHarness>;
class NamedEventsContract : public PortContract<NamedEventsHarness> {};

}  // namespace drovana::contract
