/*
 * Holds the Windows adapters as plain members, so they live and end together, and hands them out
 * as one Platform.
 */
#pragma once

#include "platform/Platform.h"
#include "platform/win32/MutexSingleInstance.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32ForegroundWindow.h"
#include "platform/win32/Win32KeyState.h"
#include "platform/win32/Win32NamedEvents.h"
#include "platform/win32/Win32SharedMemory.h"
#include "platform/win32/Win32Sleeper.h"
#include "platform/win32/Win32SoundPlayer.h"

namespace drovana {

// One adapter of each port for Windows.
class Win32Platform {
public:
    Win32Platform() = default;
    // A copied sound_ would still refer to the files_ of the object it was copied from.
    Win32Platform(const Win32Platform&) = delete;
    Win32Platform& operator=(const Win32Platform&) = delete;

    Platform ports() {
        return Platform{sharedMemory_, events_, sleeper_, foreground_,
                        keys_,         sound_,  files_,   instance_};
    }

private:
    Win32SharedMemory sharedMemory_;
    Win32NamedEvents events_;
    Win32Sleeper sleeper_;
    Win32ForegroundWindow foreground_;
    Win32KeyState keys_;
    Win32FileSystem files_;
    // Must stay below files_: members are built in order and destroyed in reverse, so the file
    // system outlasts the player that refers to it.
    Win32SoundPlayer sound_{files_};
    MutexSingleInstance instance_;
};

}  // namespace drovana
