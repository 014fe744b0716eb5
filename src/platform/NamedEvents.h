#pragma once

#include <memory>
#include <string_view>

namespace drovana {

// An open named event. Destroying it closes the handle.
class NamedEvent {
public:
    NamedEvent() = default;
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;
    virtual ~NamedEvent() = default;

    // Signals the event; at most one signal is pending at a time. Failures are ignored.
    virtual void set() = 0;
};

class NamedEvents {
public:
    // Full access is asked for an event whose existence is tested; ModifyState for one to set.
    enum class Access { Full, ModifyState };

    NamedEvents() = default;
    NamedEvents(const NamedEvents&) = delete;
    NamedEvents& operator=(const NamedEvents&) = delete;
    virtual ~NamedEvents() = default;

    // Opens an existing event; nullptr when there is none of that name.
    virtual std::unique_ptr<NamedEvent> open(std::string_view name, Access access) = 0;
};

}  // namespace drovana
