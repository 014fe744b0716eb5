#include "tacho/SpeedWarning.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace drovana {
namespace {

constexpr std::int32_t kMaxOverspeedTicks = 10;
constexpr double kLimitNoiseKmh = 0.001;

// Nearest whole number, halves to the even neighbour (the default rounding mode).
double NearestWhole(double value) {
    return std::nearbyint(value);
}

// False for NaN as well.
bool IsKnownLimit(float limitKmh) {
    return limitKmh > 0.0F && limitKmh <= kMaxKnownLimitKmh;
}

constexpr double kKmhPerMph = 1.609344;

// Whether `value` lies within the limit noise of its nearest whole number.
bool IsNearlyWhole(double value) {
    return std::fabs(value - NearestWhole(value)) <= kLimitNoiseKmh;
}

// The plugin sends the limit in m/s as a float, so 60 km/h arrives as 59.9999962: a limit that
// close to a whole number is that number, or driving at the limit would count as speeding.
double LimitForSpeedingTest(float limitKmh) {
    return IsNearlyWhole(limitKmh) ? NearestWhole(limitKmh) : limitKmh;
}

// The whole number of mph that a limit posted in mph stands for (65 mph arrives as 104.6074
// km/h); nullopt for a limit that is a whole number of km/h or none of either.
std::optional<double> WholeMphLimit(float limitKmh) {
    const double mph = NearestWhole(limitKmh / kKmhPerMph);
    if (IsNearlyWhole(limitKmh) || std::fabs(limitKmh - mph * kKmhPerMph) > kLimitNoiseKmh) {
        return std::nullopt;
    }
    return mph;
}

// A speed that is not a finite number is no reading and never speeding. The speed rounded in
// the limit's own unit gives whole limits their half unit, km/h or mph; the unrounded one
// keeps the tolerance (km/h) and a fractional limit from warning at or just below them.
bool IsSpeeding(float speedKmh, float limitKmh, std::int32_t allowedOverspeed) {
    if (!std::isfinite(speedKmh)) {
        return false;
    }
    if (const std::optional<double> mph = WholeMphLimit(limitKmh)) {
        const double highestAllowedMph = *mph + allowedOverspeed / kKmhPerMph;
        return NearestWhole(speedKmh / kKmhPerMph) > highestAllowedMph &&
               speedKmh / kKmhPerMph > highestAllowedMph;
    }
    const double highestAllowed = LimitForSpeedingTest(limitKmh) + allowedOverspeed;
    return NearestWhole(speedKmh) > highestAllowed && speedKmh > highestAllowed;
}

void AnnounceLimit(double wholeLimitKmh, FileSystem& files, SoundPlayer& sound) {
    // A known limit is at most kMaxKnownLimitKmh, so the conversion is in range.
    const std::string name =
        "sound_speed_" + std::to_string(static_cast<std::int32_t>(wholeLimitKmh)) + ".wav";
    sound.play(files.fileExists(name) ? name : std::string("sound_speed.wav"), kPlaySync);
}

}  // namespace

void CheckSpeed(const TelemetrySnapshot& snapshot, const TachoSettings& settings,
                TachoRuntime& runtime, FileSystem& files, SoundPlayer& sound) {
    const float limit = snapshot.speed_limit_kmh;
    if (!IsSwitchOn(settings.use_speed_warning) || !IsKnownLimit(limit)) {
        return;
    }

    if (IsSpeeding(snapshot.speed_kmh, limit, settings.allowed_overspeed)) {
        runtime.overspeed_ticks = runtime.overspeed_ticks < kMaxOverspeedTicks
                                      ? runtime.overspeed_ticks + 1
                                      : kMaxOverspeedTicks;
    } else {
        runtime.overspeed_ticks = 0;
    }
    if (runtime.overspeed_ticks == 1) {
        sound.play("speed_warning.wav", kPlaySync);
        return;  // a limit change on this tick is announced on the next one
    }

    const double wholeLimit = NearestWhole(limit);
    if (IsSwitchOn(settings.use_speed_limit_changing) &&
        wholeLimit != NearestWhole(runtime.announced_limit_kmh)) {
        AnnounceLimit(wholeLimit, files, sound);
        runtime.announced_limit_kmh = static_cast<float>(wholeLimit);
    }
}

}  // namespace drovana
