/*
 * Plays a recorded alert when a whole number of minutes equals the value of a catalogue entry.
 * CheckThresholdAlerts runs two lists through SoundMatchingEntries, minutes left first and minutes
 * driven second. Each list has its own last game minute in AlertMinutes, which the caller must
 * keep between calls, or an alert would repeat on each call within the same game minute.
 */
#include "sound/ThresholdAlerts.h"

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "sound/LineFormat.h"
#include "tacho/Movement.h"
#include "tacho/TimeFormat.h"

namespace drovana {
namespace {

constexpr std::string_view kAlertLine = "ATTENTION! Allowed driving time: %s (%s)";

struct AlertList {
    const std::vector<std::string>& entries;
    std::string_view prefix;
    std::int32_t minutes;       // the whole minutes that the entries are matched against
    std::uint32_t& lastMinute;  // the game minute this list last sounded
};

// While the vehicle moves, plays the entries whose value is `list.minutes` and whose file still
// exists, once per game minute; `beforeSound` runs just before each sound.
template <typename BeforeSound>
void SoundMatchingEntries(const AlertList& list, std::uint32_t gameMinute, bool moving,
                          SoundPlayer& player, FileSystem& files, BeforeSound beforeSound) {
    for (const std::string& entry : list.entries) {
        if (ParseEntryValue(entry) != list.minutes) {
            continue;
        }
        // Built from the entry's own text rather than its number, so the entry "05" looks for
        // "sound_tacho_05.wav".
        const std::string name = std::string(list.prefix) + entry + ".wav";
        if (!files.fileExists(name) || gameMinute == list.lastMinute || !moving) {
            continue;
        }
        beforeSound();
        player.play(name, kPlaySync);
        // Set only once a sound was played, and already seen by the next entry in this loop: if
        // "5" and "05" both match, only the first sounds in this game minute.
        list.lastMinute = gameMinute;
    }
}

}  // namespace

std::optional<std::int32_t> ParseEntryValue(std::string_view entry) {
    std::size_t i = 0;
    while (i < entry.size() && entry[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < entry.size() && (entry[i] == '+' || entry[i] == '-')) {
        negative = entry[i] == '-';
        ++i;
    }
    // Turns away an empty entry, one of spaces only and a bare sign.
    if (i == entry.size()) {
        return std::nullopt;
    }
    // Accumulated as a magnitude in 64 bits; the check keeps it within 2^31 at every step.
    constexpr std::int64_t kMaxMagnitude =
        std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; i < entry.size(); ++i) {
        if (entry[i] < '0' || entry[i] > '9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (entry[i] - '0');
        if (magnitude > kMaxMagnitude) {
            return std::nullopt;
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // The magnitude may reach 2147483648, which fits only as a negative number: "-2147483648" has
    // a value, "2147483648" has none.
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

void CheckThresholdAlerts(const SoundCatalogue& catalogue, const AllowedTime& allowed,
                          const TachoAccounts& accounts, const TelemetrySnapshot& snapshot,
                          AlertMinutes& alerts, GameMessageChannel& channel, SoundPlayer& player,
                          FileSystem& files) {
    const bool moving = VehicleMoves(snapshot.speed_kmh);
    // Cut toward zero, so 15.9 minutes left already matches the entry "15", and the line to the
    // game shows the same whole minutes.
    const std::int32_t minutesLeft = TruncateMinutes(allowed.allowed_minutes);
    const AlertList tachoList{catalogue.tacho_entries, "sound_tacho_", minutesLeft,
                              alerts.last_tacho_alert_minute};
    SoundMatchingEntries(tachoList, snapshot.game_minutes, moving, player, files, [&] {
        channel.SendGameMessage(
            FillFormat(kAlertLine, {FormatMinutes(minutesLeft), allowed.limit_reason}));
    });
    const AlertList drivingList{catalogue.driving_entries, "sound_driving_",
                                TruncateMinutes(accounts.tacho_driving_time),
                                alerts.last_driving_alert_minute};
    SoundMatchingEntries(drivingList, snapshot.game_minutes, moving, player, files, [] {});
}

}  // namespace drovana
