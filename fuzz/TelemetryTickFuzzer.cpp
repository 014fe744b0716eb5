// Any telemetry block of 0 to 200 bytes through the whole Tachograph with the fake platform: a
// good tick first, then the block for six ticks (the last with the hotkey held). The snapshot
// takes the block's fields exactly when it has 98 bytes and keeps the last values otherwise,
// every tick ends with the minute bookkeeping and no error, the accounts stay numbers, every
// handle is closed, and a periodic save reads back as the accounts it saved.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzValues.h"
#include "app/Tachograph.h"
#include "platform/GameLinkLayout.h"
#include "platform/fake/FakePlatform.h"

namespace drovana::fuzz {
namespace {

// Large enough to reach past the decoded length, so short, exact and overlong blocks all occur; of
// an overlong one only the leading fields are compared.
constexpr std::size_t kMaxBlockBytes = 200;
constexpr std::size_t kDecodedBytes = gamelink::kTelemetryBlockBytes;
constexpr const char* kTelemetryBlock = gamelink::kTelemetryBlock.name();

template <typename T>
T FieldAt(const std::vector<std::byte>& block, std::size_t offset) {
    T value;
    // Copied rather than read through a cast pointer, because offsets such as 41 and 45 are not
    // aligned for four-byte types. The block must reach offset + sizeof(T), which CheckSnapshot
    // ensures by returning early on short blocks.
    std::memcpy(&value, block.data() + offset, sizeof value);  // little-endian, as the host
    return value;
}

// The speed field in km/h: the product of the m/s value and 3.6, or an infinity of its sign
// beyond the float range; a hair's breadth either side of the range's end may go either way.
bool IsSpeedOf(float kmh, float metresPerSecond) {
    if (std::isnan(metresPerSecond)) {
        return std::isnan(kmh);
    }
    // Worked out in double so that a product beyond the float range stays finite here: 3e38 m/s
    // gives 1.08e39, for which an infinity is then demanded.
    const double expected = static_cast<double>(metresPerSecond) * 3.6;
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    // The relative part covers float rounding: 25 m/s gives 90 km/h, give or take 0.00009. The
    // tiny constant keeps some room near zero, where the relative part shrinks to nothing.
    const double tolerance = std::fabs(expected) * 1e-6 + 1e-40;
    if (std::fabs(expected) > kFloatMax * (1 + 1e-6)) {
        return std::isinf(kmh) && std::signbit(kmh) == std::signbit(expected);
    }
    // Reached only when the product is not clearly out of range, so an infinity passes only within
    // a millionth of the largest float.
    if (std::isinf(kmh)) {
        return std::fabs(expected) >= kFloatMax * (1 - 1e-6);
    }
    return std::fabs(static_cast<double>(kmh) - expected) <= tolerance;
}

// `before` is the snapshot of the good tick, not of the previous one; a short block changes
// nothing, so it stays the right reference for all six ticks.
void CheckSnapshot(const TelemetrySnapshot& snapshot, const TelemetrySnapshot& before,
                   const std::vector<std::byte>& block) {
    if (block.size() < kDecodedBytes) {
        Require(snapshot.active == before.active && snapshot.game_minutes == before.game_minutes,
                "a short block keeps the flag and the clock");
        // Compares the bits, so even a change from 0 to -0 would count.
        Require(
            std::memcmp(&snapshot.speed_kmh, &before.speed_kmh, sizeof(float)) == 0 &&
                std::memcmp(&snapshot.speed_limit_kmh, &before.speed_limit_kmh, sizeof(float)) == 0,
            "a short block keeps both speeds");
        return;
    }
    // The raw byte is expected, not a yes or no: a 2 in the block has to show as 2.
    Require(snapshot.active == std::to_integer<std::uint8_t>(block[0]), "active is byte 0");
    Require(snapshot.game_minutes == FieldAt<std::uint32_t>(block, 41),
            "game_minutes is the u32 at 41");
    Require(IsSpeedOf(snapshot.speed_kmh, FieldAt<float>(block, 45)),
            "speed_kmh is the f32 at 45 times 3.6");
    Require(IsSpeedOf(snapshot.speed_limit_kmh, FieldAt<float>(block, 49)),
            "speed_limit_kmh is the f32 at 49 times 3.6");
}

void CheckTickEnded(const Tachograph& tacho) {
    Require(tacho.problem().empty(), "no step of the tick failed");
    Require(!tacho.label14Visible(), "a present block hides the warning");
    Require(tacho.label7().starts_with(kGameTimePrefix), "the game time line is shown");
    Require(tacho.runtime().prev_game_minutes == tacho.snapshot().game_minutes,
            "the tick ends by remembering the game minute");
    const TachoAccounts& a = tacho.accounts();
    for (double value :
         {a.tacho_driving_time, a.tacho_week_driving_time, a.tacho_twoweek_driving_time,
          a.tacho_pause_time, a.tacho_small_driving_time, a.tacho_newshift_time,
          a.tacho_newweek_time, tacho.allowed().allowed_minutes}) {
        // Infinities pass. A NaN would spread through every later sum and make each ordered
        // comparison false, so odd speeds in the block must not bring one in.
        Require(!std::isnan(value), "accounts and allowed minutes stay numbers");
    }
}

// Loads into fresh objects, so the values come from the stored file and not from the running
// tachograph. Call it before the next tick can move the accounts on.
void CheckSavedAccounts(fake::FakePlatform& fake, const TachoAccounts& current) {
    ConfigFile config(fake.files);
    TachoSettings settings;
    TachoAccounts saved;
    config.LoadConfig(settings, saved);
    Require(AccountValues(saved) == AccountValues(current),
            "a periodic save reads back as the accounts it saved");
}

std::size_t CountCalls(const fake::CallLog& log, std::string_view prefix, bool absentToo) {
    std::size_t count = 0;
    for (const std::string& call : log.with(prefix)) {
        // An open logged as absent or failed leaves nothing to close, so the callers leave such
        // opens out but count every close.
        if (absentToo || (!call.ends_with(" absent") && !call.ends_with(" failed"))) {
            ++count;
        }
    }
    return count;
}

void CheckHandlesAndWaits(const fake::FakePlatform& fake) {
    const fake::CallLog& log = fake.log;
    Require(CountCalls(log, "open-block ", false) == CountCalls(log, "close-block ", true),
            "every block opened is closed");
    Require(CountCalls(log, "map ", false) == CountCalls(log, "unmap ", true),
            "every view mapped is unmapped");
    Require(CountCalls(log, "open-event ", false) == CountCalls(log, "close-event ", true),
            "every event opened is closed");
    // The wait comes before the read, so a read that finds no block still counts, while a line
    // counts only if its event opened. Seven reads and two lines would make 9 sleeps and 1080 ms;
    // checking both figures also catches one long sleep in place of two.
    const std::size_t reads = CountCalls(log, "open-block SCSTelemetryExample r", true);
    const std::size_t lines = CountCalls(log, "open-event SCSMemoryComplete", false);
    Require(log.with("sleep ").size() == reads + lines &&
                fake.sleeper.totalMilliseconds == static_cast<std::int64_t>(120 * (reads + lines)),
            "120 ms before each read and each line to the game, nothing else");
}

}  // namespace
}  // namespace drovana::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace drovana;
    using namespace drovana::fuzz;
    if (size > kMaxBlockBytes) {
        size = kMaxBlockBytes;
    }
    std::vector<std::byte> block(size);
    // With no input both pointers may be null, which memcpy does not allow even for zero bytes.
    if (size > 0) {
        std::memcpy(block.data(), data, size);
    }

    fake::FakePlatform fake;
    // 479 is one minute short of the 480 in a sound name below, so a little more driving can reach
    // that alert.
    fake.files.put("config.cfg", "tacho_driving_time=479\r\ntacho_newshift_time=1\r\n");
    for (const char* name : {"sound_tacho_60.wav", "sound_tacho_0.wav", "sound_driving_480.wav",
                             "sound_speed.wav", "sound_time_remains.wav", "sound_time_h1.wav"}) {
        fake.files.put(name, "RIFF");
    }
    fake.installPlugin();
    fake.showGameWindow();
    Tachograph tacho(fake.ports());
    Require(tacho.FormCreate() == Tachograph::StartResult::Started, "the first copy starts");
    // Gives the snapshot known values other than its defaults, so that keeping the last values can
    // be told from resetting them.
    fake.setTelemetry({.flag = 1,
                       .clock = 5000,
                       .speed = fake::KmhToPluginMs(80.0),
                       .limit = fake::KmhToPluginMs(90.0)});
    tacho.Timer2Timer();

    fake.sharedMemory.blocks[kTelemetryBlock].bytes = block;
    // A copy, since the ticks below update the tachograph's own snapshot.
    const TelemetrySnapshot good = tacho.snapshot();
    constexpr int kTicks = 6;
    // The block stays the same throughout: with a full one, the first tick sees the clock jump
    // from 5000 to the block's value and the later ones see it stand still.
    for (int tick = 1; tick <= kTicks; ++tick) {
        if (tick == kTicks) {
            fake.keys.down.insert(123);
        }
        // Only a tick that wrote a file has a save to compare.
        const int writesBefore = fake.files.writeCount;
        tacho.Timer2Timer();
        CheckSnapshot(tacho.snapshot(), good, block);
        CheckTickEnded(tacho);
        if (fake.files.writeCount != writesBefore) {
            CheckSavedAccounts(fake, tacho.accounts());
        }
    }
    // Runs while the tachograph still exists, so handles have to be closed by the ticks themselves
    // and not by its destructor.
    CheckHandlesAndWaits(fake);
    return 0;
}
