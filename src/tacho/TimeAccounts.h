#pragma once

#include "gamelink/GameMessageChannel.h"
#include "gamelink/TelemetrySnapshot.h"
#include "platform/SoundPlayer.h"
#include "tacho/TachoAccounts.h"
#include "tacho/TachoSettings.h"

namespace drovana {

// Books the game minutes since `prev_game_minutes` as driving or rest, then makes the weekly and
// daily resets (each with its game line and "sound_reset.wav") and appends the extension marks.
// Runs on counting ticks only; the tick must still call RememberGameMinute afterwards.
void AdvanceAccounts(const TelemetrySnapshot& snapshot, const TachoSettings& settings,
                     TachoAccounts& accounts, TachoRuntime& runtime, GameMessageChannel& channel,
                     SoundPlayer& sound);

// The tick's last step on every tick that read the telemetry block, counting or not.
void RememberGameMinute(const TelemetrySnapshot& snapshot, TachoRuntime& runtime);

}  // namespace drovana
