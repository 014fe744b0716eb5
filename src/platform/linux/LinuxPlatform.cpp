#include "platform/linux/LinuxPlatform.h"

#include <cstdlib>

namespace drovana {

LinuxPlatformOptions LinuxPlatformOptions::FromEnvironment() {
    LinuxPlatformOptions options;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        options.runtimeDirectory = runtime;
    }
    return options;
}

LinuxPlatform::LinuxPlatform(const LinuxPlatformOptions& options)
    : x11_(options.displayName),
      instance_(options.runtimeDirectory, options.fallbackLockDirectory) {}

Platform LinuxPlatform::ports() {
    return Platform{sharedMemory_, events_, sleeper_, foreground_,
                    keys_,         sound_,  files_,   instance_};
}

}  // namespace drovana
