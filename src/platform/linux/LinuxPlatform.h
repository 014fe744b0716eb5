#pragma once

#include <string>

#include "platform/Platform.h"
#include "platform/linux/LockFileSingleInstance.h"
#include "platform/linux/PosixFileSystem.h"
#include "platform/linux/PosixNamedEvents.h"
#include "platform/linux/PosixSharedMemory.h"
#include "platform/linux/PosixSleeper.h"
#include "platform/linux/sound/SoundProcessPlayer.h"
#include "platform/linux/x11/X11Connection.h"
#include "platform/linux/x11/X11ForegroundWindow.h"
#include "platform/linux/x11/X11KeyState.h"

namespace drovana {

struct LinuxPlatformOptions {
    std::string displayName;  // empty: $DISPLAY
    std::string soundHelper;  // empty: drovana-sound beside the program
};

// One adapter of each port for Linux.
class LinuxPlatform {
public:
    explicit LinuxPlatform(const LinuxPlatformOptions& options = {});
    LinuxPlatform(const LinuxPlatform&) = delete;
    LinuxPlatform& operator=(const LinuxPlatform&) = delete;

    Platform ports();
    // The keyboard layout table that the key state uses, for the views' key events.
    X11KeyLayout& keyLayout() { return keyLayout_; }

private:
    PosixSharedMemory sharedMemory_;
    PosixNamedEvents events_;
    PosixSleeper sleeper_;
    X11Connection x11_;
    X11ForegroundWindow foreground_{x11_};
    X11KeyLayout keyLayout_{x11_};
    X11KeyState keys_{x11_, keyLayout_};
    PosixFileSystem files_;
    SoundProcessPlayer sound_;
    LockFileSingleInstance instance_;
};

}  // namespace drovana
