#pragma once

#include "platform/FileSystem.h"
#include "platform/ForegroundWindow.h"
#include "platform/KeyState.h"
#include "platform/NamedEvents.h"
#include "platform/SharedMemory.h"
#include "platform/SingleInstance.h"
#include "platform/Sleeper.h"
#include "platform/SoundPlayer.h"

namespace drovana {

// The ports the core runs on, handed in by whoever builds the program or the test.
struct Platform {
    SharedMemory& sharedMemory;
    NamedEvents& events;
    Sleeper& sleeper;
    ForegroundWindow& foreground;
    KeyState& keys;
    SoundPlayer& sound;
    FileSystem& files;
    SingleInstance& instance;
};

}  // namespace drovana
