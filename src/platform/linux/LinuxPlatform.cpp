/*
 * Builds the Linux adapters and bundles them as ports; files_ must stay declared before sound_,
 * whose constructor receives it, because members initialise in declaration order.
 */
#include "platform/linux/LinuxPlatform.h"

namespace drovana {

LinuxPlatform::LinuxPlatform(const LinuxPlatformOptions& options)
    : x11_(options.displayName),
      sound_(files_, options.soundHelper.empty() ? SoundProcessPlayer::HelperBesideProgram()
                                                 : options.soundHelper) {}

Platform LinuxPlatform::ports() {
    return Platform{sharedMemory_, events_, sleeper_, foreground_,
                    keys_,         sound_,  files_,   instance_};
}

}  // namespace drovana
