#pragma once

#include "gamelink/GameMessageChannel.h"
#include "gamelink/TelemetrySnapshot.h"
#include "platform/SoundPlayer.h"
#include "tacho/TachoAccounts.h"
#include "tacho/TachoSettings.h"

namespace drovana {

// Books the game minutes since `prev_game_minutes` as driving or rest, then makes the weekly and
// daily resets (each with its game line and "sound_reset.wav") and appends the extension marks.
// Keeps the break account: driving since the last stop of break_time, or of a first part of
// break_first_part_time followed later by a stop of break_time - break_first_part_time; the end
// of such a period has its line and sound while use_break_time is on.
// Runs on counting ticks only; the tick must still call RememberGameMinute afterwards.
void AdvanceAccounts(const TelemetrySnapshot& snapshot, const TachoSettings& settings,
                     TachoAccounts& accounts, TachoRuntime& runtime, GameMessageChannel& channel,
                     SoundPlayer& sound);

// At start: the stop goes on from the rest config.cfg holds when no driving has been carried
// into that rest by the break rule (it is then one stop); otherwise it begins at 0.
void ResumeBreakStop(const TachoAccounts& accounts, TachoRuntime& runtime);

// The tick's last step on every tick that read the telemetry block, counting or not.
void RememberGameMinute(const TelemetrySnapshot& snapshot, TachoRuntime& runtime);

}  // namespace drovana
