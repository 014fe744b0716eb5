#include "gamelink/TelemetryReader.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace drovana {
namespace {

constexpr std::string_view kTelemetryBlock = "SCSTelemetryExample";
constexpr std::size_t kTelemetryBytes = 98;
constexpr int kReadWaitMilliseconds = 120;

constexpr std::size_t kFlagOffset = 0;
constexpr std::size_t kGameMinutesOffset = 41;
constexpr std::size_t kSpeedOffset = 45;
constexpr std::size_t kSpeedLimitOffset = 49;

// Byte by byte, so neither the host's byte order nor the field's alignment matters.
std::uint32_t ReadU32LittleEndian(const std::byte* bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | std::to_integer<std::uint32_t>(bytes[i]);
    }
    return value;
}

float ReadF32LittleEndian(const std::byte* bytes) {
    static_assert(std::numeric_limits<float>::is_iec559);
    return std::bit_cast<float>(ReadU32LittleEndian(bytes));
}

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

TelemetrySnapshot DecodeTelemetry(const std::byte* block) {
    TelemetrySnapshot decoded;
    decoded.active = std::to_integer<std::uint8_t>(block[kFlagOffset]);
    decoded.game_minutes = ReadU32LittleEndian(block + kGameMinutesOffset);
    decoded.speed_kmh = MetresPerSecondToKmh(ReadF32LittleEndian(block + kSpeedOffset));
    decoded.speed_limit_kmh = MetresPerSecondToKmh(ReadF32LittleEndian(block + kSpeedLimitOffset));
    return decoded;
}

}  // namespace

bool ReadTelemetry(SharedMemory& sharedMemory, Sleeper& sleeper, TelemetrySnapshot& snapshot) {
    auto block = sharedMemory.open(kTelemetryBlock, SharedMemory::Access::Read);
    sleeper.sleepMilliseconds(kReadWaitMilliseconds);
    if (!block) {
        return false;
    }
    auto view = block->map(kTelemetryBytes);
    if (view && view->size() >= kTelemetryBytes) {
        snapshot = DecodeTelemetry(view->data());
    }
    return true;
}

}  // namespace drovana
