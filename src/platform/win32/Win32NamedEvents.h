#pragma once

#include "platform/NamedEvents.h"

namespace drovana {

// Named events: OpenEventA with EVENT_ALL_ACCESS or EVENT_MODIFY_STATE, SetEvent.
class Win32NamedEvents final : public NamedEvents {
public:
    Win32NamedEvents() = default;
    std::unique_ptr<NamedEvent> open(std::string_view name, Access access) override;
};

}  // namespace drovana
