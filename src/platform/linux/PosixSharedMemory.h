#pragma once

#include "platform/SharedMemory.h"

namespace drovana {

// POSIX shared memory ("/dev/shm"). A block counts as present only when it belongs to the user
// this process runs as: "/dev/shm" is shared by every user of the machine.
class PosixSharedMemory final : public SharedMemory {
public:
    PosixSharedMemory() = default;
    std::unique_ptr<SharedMemoryBlock> open(std::string_view name, Access access) override;
};

}  // namespace drovana
