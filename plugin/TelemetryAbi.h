/*
 * Mirrors the game's binary interface as plain constants, records and function types, so that the
 * plugin can read what the game passes and call what it supplies. The game calls
 * scs_telemetry_init with a table of registration functions, then reports through the registered
 * event and channel callbacks, which get back the context pointer given at registration. Values
 * travel as a type tag plus a union, and the tag says which member to read. The static_asserts
 * near the end pin sizes and offsets, so a layout change stops the build instead of misreading
 * game memory.
 */
#pragma once

// The game's telemetry plugin interface, x86_64 (Linux System V and Windows x64 alike).

#include <cstddef>
#include <cstdint>

namespace drovana::plugin::abi {

using Result = std::int32_t;
// Zero is the one success value and the failures are negative; the plugin compares with kOk and
// logs any other number.
inline constexpr Result kOk = 0;
inline constexpr Result kUnsupported = -1;
inline constexpr Result kInvalidParameter = -2;
inline constexpr Result kAlreadyRegistered = -3;
inline constexpr Result kNotFound = -4;
inline constexpr Result kUnsupportedType = -5;
inline constexpr Result kNotNow = -6;
inline constexpr Result kGenericError = -7;

// Stands for "no index". The plugin passes it when registering its channels and must pass the same
// value when unregistering them.
inline constexpr std::uint32_t kNilIndex = 0xFFFFFFFFU;

// Major goes in the upper 16 bits, minor in the lower: MakeVersion(1, 1) is 0x00010001. A minor of
// 0x10000 or more would spill into the major half.
constexpr std::uint32_t MakeVersion(std::uint32_t major, std::uint32_t minor) {
    return (major << 16U) | minor;
}
inline constexpr std::uint32_t kTelemetryVersion100 = MakeVersion(1, 0);
inline constexpr std::uint32_t kTelemetryVersion101 = MakeVersion(1, 1);

using LogType = std::int32_t;
inline constexpr LogType kLogMessage = 0;
inline constexpr LogType kLogWarning = 1;
inline constexpr LogType kLogError = 2;

using EventId = std::uint32_t;
inline constexpr EventId kEventInvalid = 0;
inline constexpr EventId kEventFrameStart = 1;
inline constexpr EventId kEventFrameEnd = 2;
inline constexpr EventId kEventPaused = 3;
inline constexpr EventId kEventStarted = 4;
inline constexpr EventId kEventConfiguration = 5;
inline constexpr EventId kEventGameplay = 6;

using ValueType = std::uint32_t;
// These tags appear in Value::type and are passed at channel registration, so the numbers are
// fixed by the interface. S64 is 13, apart from the other integers, and must not be renumbered.
inline constexpr ValueType kTypeInvalid = 0;
inline constexpr ValueType kTypeBool = 1;
inline constexpr ValueType kTypeS32 = 2;
inline constexpr ValueType kTypeU32 = 3;
inline constexpr ValueType kTypeU64 = 4;
inline constexpr ValueType kTypeFloat = 5;
inline constexpr ValueType kTypeDouble = 6;
inline constexpr ValueType kTypeFVector = 7;
inline constexpr ValueType kTypeDVector = 8;
inline constexpr ValueType kTypeEuler = 9;
inline constexpr ValueType kTypeFPlacement = 10;
inline constexpr ValueType kTypeDPlacement = 11;
inline constexpr ValueType kTypeString = 12;
inline constexpr ValueType kTypeS64 = 13;

using ChannelFlags = std::uint32_t;
// Single bits that can be combined with OR; the plugin registers its channels with
// kChannelEachFrame alone.
inline constexpr ChannelFlags kChannelNone = 0x0;
inline constexpr ChannelFlags kChannelEachFrame = 0x1;
inline constexpr ChannelFlags kChannelNoValue = 0x2;

inline constexpr std::uint32_t kFrameTimerRestart = 0x1;

inline constexpr const char* kChannelGameTime = "game.time";
inline constexpr const char* kChannelTruckSpeed = "truck.speed";
inline constexpr const char* kChannelSpeedLimit = "truck.navigation.speed.limit";

struct FVector {
    float x;
    float y;
    float z;
};
struct DVector {
    double x;
    double y;
    double z;
};
struct Euler {
    float heading;
    float pitch;
    float roll;
};
struct FPlacement {
    FVector position;
    Euler orientation;
};
// The doubles need 8-byte alignment, so the 24 + 12 bytes of content are rounded up to 40; the
// padding member names those last four bytes.
struct DPlacement {
    DVector position;
    Euler orientation;
    std::uint32_t padding;
};

// The union starts at offset 8 because its 8-byte members need that alignment; padding fills the
// gap after the 4-byte tag. Its largest member, DPlacement with 40 bytes, makes the whole 48. A
// member that does not match the tag holds no meaningful value, so OnChannel compares the type
// first.
struct Value {
    ValueType type;
    std::uint32_t padding;
    union {
        std::uint8_t boolValue;
        std::int32_t s32;
        std::uint32_t u32;
        std::uint64_t u64;
        std::int64_t s64;
        float f32;
        double f64;
        FVector fvector;
        DVector dvector;
        Euler euler;
        FPlacement fplacement;
        DPlacement dplacement;
        const char* string;
    };
};

// The 48-byte Value starts at 16, which makes 64 bytes, the stride of the attributes array.
struct NamedValue {
    const char* name;
    std::uint32_t index;
    std::uint32_t padding;
    Value value;
};

struct FrameStart {
    std::uint32_t flags;
    std::uint32_t padding;
    std::uint64_t renderTime;
    std::uint64_t simulationTime;
    std::uint64_t pausedSimulationTime;
};

struct AttributeEvent {  // configuration and gameplay events
    const char* id;
    const NamedValue* attributes;  // ends with an entry whose name is null
};

extern "C" {
using LogFunction = void (*)(LogType type, const char* text);
using EventCallback = void (*)(EventId event, const void* eventInfo, void* context);
using ChannelCallback = void (*)(const char* name, std::uint32_t index, const Value* value,
                                 void* context);
using RegisterForEvent = Result (*)(EventId event, EventCallback callback, void* context);
using UnregisterFromEvent = Result (*)(EventId event);
using RegisterForChannel = Result (*)(const char* name, std::uint32_t index, ValueType type,
                                      ChannelFlags flags, ChannelCallback callback, void* context);
using UnregisterFromChannel = Result (*)(const char* name, std::uint32_t index, ValueType type);
}

// The plugin keeps just log from this part. gameVersion and padding share one 8-byte slot, which
// puts log at offset 24.
struct CommonInitParams {
    const char* gameName;
    const char* gameId;
    std::uint32_t gameVersion;
    std::uint32_t padding;
    LogFunction log;
};

// Versions 1.00 and 1.01 share this record.
struct TelemetryInitParams {
    // Takes the first 32 bytes, so the four function pointers follow at 32, 40, 48 and 56.
    CommonInitParams common;
    RegisterForEvent registerForEvent;
    UnregisterFromEvent unregisterFromEvent;
    RegisterForChannel registerForChannel;
    UnregisterFromChannel unregisterFromChannel;
};

static_assert(sizeof(void*) == 8, "the plugin is built for 64-bit games only");
static_assert(sizeof(FVector) == 12 && sizeof(DVector) == 24 && sizeof(Euler) == 12);
static_assert(sizeof(FPlacement) == 24 && sizeof(DPlacement) == 40);
static_assert(sizeof(Value) == 48);
static_assert(offsetof(Value, type) == 0 && offsetof(Value, u32) == 8 && offsetof(Value, f32) == 8);
static_assert(sizeof(NamedValue) == 64);
static_assert(offsetof(NamedValue, name) == 0 && offsetof(NamedValue, index) == 8 &&
              offsetof(NamedValue, value) == 16);
static_assert(sizeof(FrameStart) == 32);
static_assert(offsetof(FrameStart, flags) == 0 && offsetof(FrameStart, renderTime) == 8 &&
              offsetof(FrameStart, simulationTime) == 16 &&
              offsetof(FrameStart, pausedSimulationTime) == 24);
static_assert(sizeof(AttributeEvent) == 16 && offsetof(AttributeEvent, attributes) == 8);
static_assert(sizeof(CommonInitParams) == 32);
static_assert(offsetof(CommonInitParams, gameName) == 0 &&
              offsetof(CommonInitParams, gameId) == 8 &&
              offsetof(CommonInitParams, gameVersion) == 16 &&
              offsetof(CommonInitParams, log) == 24);
static_assert(sizeof(TelemetryInitParams) == 64);
static_assert(offsetof(TelemetryInitParams, common) == 0 &&
              offsetof(TelemetryInitParams, registerForEvent) == 32 &&
              offsetof(TelemetryInitParams, unregisterFromEvent) == 40 &&
              offsetof(TelemetryInitParams, registerForChannel) == 48 &&
              offsetof(TelemetryInitParams, unregisterFromChannel) == 56);

}  // namespace drovana::plugin::abi

// The two entry points the game looks up by name. The build defines how they are exported.
#ifndef DROVANA_PLUGIN_EXPORT
#define DROVANA_PLUGIN_EXPORT
#endif

extern "C" {
// `params` points at the record of `version`; for 1.00 and 1.01 a TelemetryInitParams.
DROVANA_PLUGIN_EXPORT drovana::plugin::abi::Result scs_telemetry_init(std::uint32_t version,
                                                                      const void* params);
// Has no effect after a failed init, because TelemetryPlugin::shutdown tests initialized_ first.
DROVANA_PLUGIN_EXPORT void scs_telemetry_shutdown();
}
