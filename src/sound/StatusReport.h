#pragma once

#include <string_view>

#include "gamelink/GameMessageChannel.h"
#include "platform/FileSystem.h"
#include "platform/SoundPlayer.h"
#include "tacho/AllowedTime.h"
#include "tacho/TachoAccounts.h"
#include "tacho/TachoSettings.h"

namespace drovana {

// Starts the chime "sound_info.wav" without waiting, hands the report's lines to the game (an
// empty one, the shift and week starts when either switch is on, the rest and day line, the week
// line, the break line while use_break_time is on, an empty one), then speaks the allowed time
// and its reason. Changes nothing.
void SendStatusReport(const TachoSettings& settings, const TachoAccounts& accounts,
                      const AllowedTime& allowed, GameMessageChannel& channel, SoundPlayer& player,
                      FileSystem& files);

// Plays the voice files of a time text in FormatMinutes form ("-0:30") and of a limit reason,
// each to its end and only when its file exists.
void SpeakTime(std::string_view time, std::string_view reason, SoundPlayer& player,
               FileSystem& files);

}  // namespace drovana
