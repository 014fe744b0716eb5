#pragma once

#include "gamelink/TelemetrySnapshot.h"
#include "platform/SharedMemory.h"
#include "platform/Sleeper.h"

namespace drovana {

// Reads the plugin's block "SCSTelemetryExample" into the snapshot, after the fixed 120 ms wait
// that every call makes. Returns whether the block exists. A block that exists but cannot be
// mapped still counts as found; the snapshot then keeps its values, as it does when the block
// is missing. A good read replaces all four fields together.
bool ReadTelemetry(SharedMemory& sharedMemory, Sleeper& sleeper, TelemetrySnapshot& snapshot);

}  // namespace drovana
