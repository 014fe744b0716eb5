#pragma once

#include <string_view>

#include "platform/NamedEvents.h"
#include "platform/SharedMemory.h"
#include "platform/Sleeper.h"

namespace drovana {

// Hands text lines to the game plugin through "SCSTelemetryLogInput" and "SCSMemoryReady".
class GameMessageChannel {
public:
    GameMessageChannel(SharedMemory& sharedMemory, NamedEvents& events, Sleeper& sleeper)
        : sharedMemory_(sharedMemory), events_(events), sleeper_(sleeper) {}

    // Sends one line (8-bit Windows-1252 text). Never fails towards the caller: without the
    // plugin the line is dropped at once, otherwise after the 120 ms pacing wait.
    void SendGameMessage(std::string_view ansiText);

private:
    SharedMemory& sharedMemory_;
    NamedEvents& events_;
    Sleeper& sleeper_;
};

}  // namespace drovana
