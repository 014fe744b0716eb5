#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "PortContract.h"
#include "platform/SharedMemory.h"

namespace drovana::contract {

// A block made by the other side (the plugin), with its own view of all its bytes.
class OwnedBlock : public HarnessPart {
public:
    virtual std::byte* data() = 0;
};

class SharedMemoryHarness : public HarnessPart {
public:
    virtual SharedMemory& memory() = 0;
    // A name no other test uses.
    virtual std::string uniqueName(const std::string& prefix) = 0;
    // Makes a zero-filled block of that size; nullptr when it cannot be made.
    virtual std::unique_ptr<OwnedBlock> create(const std::string& name, std::size_t size) = 0;
};

using SharedMemoryAdapter = Adapter<SharedMemoryHarness>;
class SharedMemoryContract : public PortContract<SharedMemoryHarness> {};

}  // namespace drovana::contract
