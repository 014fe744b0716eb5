#pragma once

// The game link's bytes, once for every program on either side of it: the four objects' names,
// the telemetry block's and the message block's sizes, offsets and value types, and the
// encoding of both. All values are little-endian and packed, whatever the host does; the
// functions work byte by byte, so alignment never matters.
//
// Header-only and constexpr, with nothing that needs the C++ library at run time: the game's
// plugin links none.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace drovana::gamelink {

// One object's name. `path` is the POSIX form (shm_open, sem_open; "/dev/shm/NAME" on Linux);
// `name()`, the same after the slash, the Windows form and the one Drovana's ports take.
struct ObjectName {
    const char* path;
    constexpr const char* name() const { return path + 1; }
};

inline constexpr ObjectName kTelemetryBlock{"/SCSTelemetryExample"};
inline constexpr ObjectName kMessageBlock{"/SCSTelemetryLogInput"};
// Exists while the plugin takes lines; nobody waits on it or signals it.
inline constexpr ObjectName kCompleteSignal{"/SCSMemoryComplete"};
// Signalled by Drovana once a line is in the message block.
inline constexpr ObjectName kReadySignal{"/SCSMemoryReady"};

// A value of type T at a fixed offset of a block.
template <typename T>
struct Field {
    using Type = T;
    std::size_t offset;
    constexpr std::size_t end() const { return offset + sizeof(T); }
};

// The telemetry block: what Drovana reads of it. The other bytes are zero as the plugin makes
// them; the block may be longer.
inline constexpr std::size_t kTelemetryBlockBytes = 98;
inline constexpr Field<std::uint8_t> kFlag{0};     // nonzero: the game minutes are booked
inline constexpr Field<std::uint32_t> kClock{41};  // game clock in minutes
inline constexpr Field<float> kSpeed{45};          // truck speed, m/s, negative when reversing
inline constexpr Field<float> kLimit{49};          // speed limit, m/s, 0 when none is known

// The message block: one line at a time, its u16 length, then its UTF-8 text; zeros after it.
inline constexpr std::size_t kMessageBlockBytes = 4096;
inline constexpr Field<std::uint16_t> kLineLength{0};
inline constexpr std::size_t kLineTextOffset = kLineLength.end();
inline constexpr std::size_t kMaxLineBytes = kMessageBlockBytes - kLineTextOffset;

static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4, "f32 is IEEE 754");
static_assert(kFlag.end() <= kClock.offset && kClock.end() == kSpeed.offset &&
                  kSpeed.end() == kLimit.offset && kLimit.end() <= kTelemetryBlockBytes,
              "the telemetry fields lie in order inside the block");
static_assert(kClock.offset == 41 && kSpeed.offset == 45 && kLimit.offset == 49,
              "the offsets Drovana has always read");
static_assert(kLineTextOffset == 2 && kMaxLineBytes == 4094 &&
                  kMaxLineBytes <= std::numeric_limits<std::uint16_t>::max(),
              "a line's length fits its u16");

template <typename Byte>
concept BlockByte = std::is_same_v < std::remove_const_t<Byte>,
unsigned char > || std::is_same_v<std::remove_const_t<Byte>, std::byte>;

namespace detail {

template <typename T>
using Bits = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                                std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint32_t>>;

}  // namespace detail

template <typename T, BlockByte Byte>
constexpr void StoreField(Byte* block, Field<T> field, T value) {
    const auto bits = std::bit_cast<detail::Bits<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        block[field.offset + i] = static_cast<Byte>((bits >> (8U * i)) & 0xFFU);
    }
}

template <typename T, BlockByte Byte>
constexpr T LoadField(const Byte* block, Field<T> field) {
    detail::Bits<T> bits = 0;
    for (std::size_t i = sizeof(T); i-- > 0;) {
        bits = static_cast<detail::Bits<T>>((bits << 8U) |
                                            static_cast<std::uint8_t>(block[field.offset + i]));
    }
    return std::bit_cast<T>(bits);
}

// The telemetry block's fields, as the plugin writes them (speeds in m/s).
struct TelemetryFields {
    std::uint8_t flag = 0;
    std::uint32_t clock = 0;
    float speed = 0.0F;
    float limit = 0.0F;

    constexpr bool operator==(const TelemetryFields&) const = default;
};

// Writes the four fields, the flag last; the block's other bytes stay as they are.
template <BlockByte Byte>
constexpr void EncodeTelemetry(const TelemetryFields& fields, Byte* block) {
    StoreField(block, kClock, fields.clock);
    StoreField(block, kSpeed, fields.speed);
    StoreField(block, kLimit, fields.limit);
    StoreField(block, kFlag, fields.flag);
}

template <BlockByte Byte>
constexpr TelemetryFields DecodeTelemetry(const Byte* block) {
    return {.flag = LoadField(block, kFlag),
            .clock = LoadField(block, kClock),
            .speed = LoadField(block, kSpeed),
            .limit = LoadField(block, kLimit)};
}

// The length of the line in a message block as a reader takes it: at most kMaxLineBytes,
// whatever the block says. The text starts at kLineTextOffset.
template <BlockByte Byte>
constexpr std::size_t DecodeLineLength(const Byte* block) {
    const std::size_t stored = LoadField(block, kLineLength);
    return stored < kMaxLineBytes ? stored : kMaxLineBytes;
}

// Rewrites a whole message block of kMessageBlockBytes: the length, the text (cut to
// kMaxLineBytes) and zeros after it, so that nothing of a longer earlier line remains.
template <BlockByte Byte>
constexpr void EncodeLine(const char* text, std::size_t length, Byte* block) {
    const std::size_t kept = length < kMaxLineBytes ? length : kMaxLineBytes;
    StoreField(block, kLineLength, static_cast<std::uint16_t>(kept));
    for (std::size_t i = 0; i < kMaxLineBytes; ++i) {
        block[kLineTextOffset + i] =
            i < kept ? static_cast<Byte>(static_cast<unsigned char>(text[i])) : Byte{0};
    }
}

namespace detail {

constexpr bool TelemetryRoundTrips() {
    unsigned char block[kTelemetryBlockBytes] = {};
    const TelemetryFields fields{.flag = 1, .clock = 0x89ABCDEFU, .speed = -2.5F, .limit = 25.0F};
    EncodeTelemetry(fields, block);
    return DecodeTelemetry(block) == fields && block[kClock.offset] == 0xEF &&
           block[kClock.end() - 1] == 0x89 && block[kFlag.end()] == 0;
}

constexpr bool LineRoundTrips() {
    unsigned char block[kMessageBlockBytes] = {};
    block[kLineTextOffset + 4] = 'x';  // left by a longer line
    EncodeLine("ab\xC3\xA9", 4, block);
    const bool stored = DecodeLineLength(block) == 4 && block[kLineTextOffset] == 'a' &&
                        block[kLineTextOffset + 3] == 0xA9 && block[kLineTextOffset + 4] == 0;
    block[kLineLength.offset + 1] = 0xFF;  // a length past the block reads as the longest line
    return stored && DecodeLineLength(block) == kMaxLineBytes;
}

static_assert(TelemetryRoundTrips(), "the telemetry fields survive encoding, little-endian");
static_assert(LineRoundTrips(), "a line is stored with its length and zeros after it");

}  // namespace detail

}  // namespace drovana::gamelink
