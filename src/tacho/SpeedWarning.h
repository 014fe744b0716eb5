#pragma once

#include "gamelink/TelemetrySnapshot.h"
#include "platform/FileSystem.h"
#include "platform/SoundPlayer.h"
#include "tacho/TachoAccounts.h"
#include "tacho/TachoSettings.h"

namespace drovana {

// Limits above this are no reading: they count as no known limit, like 0, NaN or infinities.
inline constexpr float kMaxKnownLimitKmh = 100000.0F;

// Plays "speed_warning.wav" on the first tick of each speeding episode and announces a changed
// speed limit ("sound_speed_<L>.wav", else "sound_speed.wav"). Runs on every tick that read the
// telemetry block; updates `overspeed_ticks` and `announced_limit_kmh`.
void CheckSpeed(const TelemetrySnapshot& snapshot, const TachoSettings& settings,
                TachoRuntime& runtime, FileSystem& files, SoundPlayer& sound);

}  // namespace drovana
