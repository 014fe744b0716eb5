#pragma once

#include "platform/NamedEvents.h"

namespace drovana {

// Named POSIX semaphores standing in for events. Only an existing semaphore is opened, and only
// one that belongs to the user this process runs as.
class PosixNamedEvents final : public NamedEvents {
public:
    PosixNamedEvents() = default;
    std::unique_ptr<NamedEvent> open(std::string_view name, Access access) override;
};

}  // namespace drovana
