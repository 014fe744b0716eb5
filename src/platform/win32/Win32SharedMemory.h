#pragma once

#include "platform/SharedMemory.h"

namespace drovana {

// Named file mappings: OpenFileMappingW, then MapViewOfFile of the first bytes.
class Win32SharedMemory final : public SharedMemory {
public:
    Win32SharedMemory() = default;
    std::unique_ptr<SharedMemoryBlock> open(std::string_view name, Access access) override;
};

}  // namespace drovana
