#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "gamelink/GameMessageChannel.h"
#include "gamelink/TelemetrySnapshot.h"
#include "platform/FileSystem.h"
#include "platform/SoundPlayer.h"
#include "sound/SoundCatalogue.h"
#include "tacho/AllowedTime.h"
#include "tacho/TachoAccounts.h"

namespace drovana {

// Game minutes at which an alert of each list last sounded; memory only, 0 at start.
struct AlertMinutes {
    std::uint32_t last_tacho_alert_minute = 0;
    std::uint32_t last_driving_alert_minute = 0;
};

// The value of a catalogue entry: optional leading spaces, an optional sign and decimal digits,
// nothing else, within the 32-bit signed range. Any other entry has no value.
std::optional<std::int32_t> ParseEntryValue(std::string_view entry);

// Sounds the catalogued minutes-left alerts (each with a line to the game first), then the
// driving-done alerts, at most once per game minute and list, and only while the vehicle moves.
// An entry without a value never matches.
void CheckThresholdAlerts(const SoundCatalogue& catalogue, const AllowedTime& allowed,
                          const TachoAccounts& accounts, const TelemetrySnapshot& snapshot,
                          AlertMinutes& alerts, GameMessageChannel& channel, SoundPlayer& player,
                          FileSystem& files);

}  // namespace drovana
