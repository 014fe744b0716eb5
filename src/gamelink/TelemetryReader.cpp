#include "gamelink/TelemetryReader.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "platform/GameLinkLayout.h"

namespace drovana {
namespace {

constexpr int kReadWaitMilliseconds = 120;

// Metres per second to km/h, multiplied in extended precision and stored as a float. A product
// beyond the float range becomes an infinity explicitly rather than through an out-of-range cast.
float MetresPerSecondToKmh(float metresPerSecond) {
    const long double kmh = static_cast<long double>(metresPerSecond) * 3.6L;
    constexpr long double kFloatMax = std::numeric_limits<float>::max();
    if (std::isfinite(kmh) && std::fabs(kmh) > kFloatMax) {
        constexpr float kInfinity = std::numeric_limits<float>::infinity();
        return kmh < 0 ? -kInfinity : kInfinity;
    }
    return static_cast<float>(kmh);
}

TelemetrySnapshot DecodeSnapshot(const std::byte* block) {
    const gamelink::TelemetryFields fields = gamelink::DecodeTelemetry(block);
    return {.active = fields.flag,
            .game_minutes = fields.clock,
            .speed_kmh = MetresPerSecondToKmh(fields.speed),
            .speed_limit_kmh = MetresPerSecondToKmh(fields.limit)};
}

}  // namespace

bool ReadTelemetry(SharedMemory& sharedMemory, Sleeper& sleeper, TelemetrySnapshot& snapshot) {
    auto block = sharedMemory.open(gamelink::kTelemetryBlock.name(), SharedMemory::Access::Read);
    sleeper.sleepMilliseconds(kReadWaitMilliseconds);
    if (!block) {
        return false;
    }
    auto view = block->map(gamelink::kTelemetryBlockBytes);
    if (view && view->size() >= gamelink::kTelemetryBlockBytes) {
        snapshot = DecodeSnapshot(view->data());
    }
    return true;
}

}  // namespace drovana
