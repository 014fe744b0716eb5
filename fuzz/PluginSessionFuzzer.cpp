// The plugin's whole call sequence, as the game makes it through the game host: the versions
// offered, channels the game lacks, events it refuses, then inits, shutdowns, pauses, frames and
// channel values in the input's order, and another process shrinking the objects meanwhile.
// After each step: the game's rules kept (no violation), init's result and the objects as the
// step leaves them, and after each frame the telemetry block holding the frame's values.
//
// It makes the real game-link objects: it runs in a /dev/shm of its own (a private mount
// namespace) where it can make one, else beside the machine's only when no object is there.

#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "GameHost.h"
#include "platform/GameLinkLayout.h"

// The parameters must match the plugin's own definition by hand. With C linkage the linker
// compares names alone, so a changed signature would still link and the call would go wrong at run
// time.
extern "C" drovana::plugin::abi::Result scs_telemetry_init(std::uint32_t version,
                                                           const void* params);
extern "C" void scs_telemetry_shutdown();

namespace drovana::fuzz {
namespace {

namespace abi = plugin::abi;
using gamehost::GameHost;
using gamehost::HostOptions;

// The order matters: ReadBlock opens entry 0 as the telemetry block, and Step::Shrink picks an
// entry by its index, 0 to 3. The "sem." prefix is what glibc puts before the name of a POSIX
// semaphore in /dev/shm.
const std::array<std::string, 4> kObjectFiles = {
    std::string("/dev/shm/") + gamelink::kTelemetryBlock.name(),
    std::string("/dev/shm/") + gamelink::kMessageBlock.name(),
    std::string("/dev/shm/sem.") + gamelink::kReadySignal.name(),
    std::string("/dev/shm/sem.") + gamelink::kCompleteSignal.name()};

// With lstat a symbolic link counts as present even if its target is gone, since the name is taken
// either way.
bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::size_t ObjectsPresent() {
    std::size_t present = 0;
    for (const auto& path : kObjectFiles) {
        present += Exists(path) ? 1U : 0U;
    }
    return present;
}

// The order of the calls matters. The new namespace starts with copies of the machine's mounts,
// which may still be shared with it, so they are made private before the tmpfs goes over /dev/shm;
// otherwise that mount could spread back to the machine. On false, /dev/shm is still the
// machine's.
bool OwnSharedMemoryFolder() {
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return false;
    }
    return ::mount("tmpfs", "/dev/shm", "tmpfs", 0, "size=16m,mode=1777") == 0;
}

// What the telemetry block must hold after a frame.
struct Expected {
    // The defaults are also what a fresh init must leave: Session::init resets to them and
    // compares the block at once.
    std::uint8_t flag = 0;
    std::uint32_t clock = 0;
    float speed = 0.0F;
    float limit = 0.0F;
};

// The file is opened anew and read with pread, not mapped: a shrunk object then gives a short read
// and sets whole to false, where touching a mapping past the file's end would raise SIGBUS.
std::array<unsigned char, gamelink::kTelemetryBlockBytes> ReadBlock(bool& whole) {
    std::array<unsigned char, gamelink::kTelemetryBlockBytes> block{};
    const int fd = ::open(kObjectFiles[0].c_str(), O_RDONLY | O_CLOEXEC);
    whole =
        fd >= 0 && ::pread(fd, block.data(), block.size(), 0) == static_cast<ssize_t>(block.size());
    if (fd >= 0) {
        ::close(fd);
    }
    return block;
}

// Stricter than == for zeros, as 0 and -0 differ, and looser for a NaN, which matches the same
// NaN.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void CheckBlock(const Expected& expected) {
    bool whole = false;
    const auto block = ReadBlock(whole);
    Require(whole, "a frame leaves the whole telemetry block");
    const gamelink::TelemetryFields fields = gamelink::DecodeTelemetry(block.data());
    Require(fields.flag == expected.flag, "the flag follows started and paused");
    Require(fields.clock == expected.clock, "the clock is the last one delivered");
    Require(SameBits(fields.speed, expected.speed), "the speed is the last one delivered");
    Require(SameBits(fields.limit, expected.limit), "the limit is the last one delivered");
    for (std::size_t i = gamelink::kLimit.end(); i < block.size(); ++i) {
        Require(block[i] == 0, "the bytes past the fields stay zero");
    }
}

// The order of the reads gives a saved input its meaning, so moving one changes what old inputs
// replay. A channel is missing on 0 out of 0 to 7, an event refused on 0 out of 0 to 15. Exhausted
// input yields the lowest value of each range, so empty data offers version 1.2 alone, lacks all
// three channels and refuses all four events.
HostOptions OptionsFrom(FuzzedDataProvider& input) {
    constexpr std::uint32_t kVersions[] = {abi::MakeVersion(1, 2), abi::kTelemetryVersion101,
                                           abi::kTelemetryVersion100, abi::MakeVersion(0, 9),
                                           abi::MakeVersion(2, 0)};
    HostOptions options;
    options.offeredVersions.clear();
    const auto offered = input.ConsumeIntegralInRange<std::size_t>(1, 3);
    for (std::size_t i = 0; i < offered; ++i) {
        options.offeredVersions.push_back(input.PickValueInArray(kVersions));
    }
    const char* channels[] = {abi::kChannelGameTime, abi::kChannelTruckSpeed,
                              abi::kChannelSpeedLimit};
    for (const char* channel : channels) {
        if (input.ConsumeIntegralInRange<int>(0, 7) == 0) {
            options.missingChannels.insert(channel);
        }
    }
    for (const abi::EventId event :
         {abi::kEventFrameStart, abi::kEventFrameEnd, abi::kEventPaused, abi::kEventStarted}) {
        if (input.ConsumeIntegralInRange<int>(0, 15) == 0) {
            options.failingEvents.insert(event);
        }
    }
    return options;
}

// The first offered version that is 1.00 or 1.01 decides, and later ones don't matter. An offer of
// 1.2 then 1.01 gives kOk, or kGenericError if an event is refused; 0.9 then 2.0 gives
// kUnsupported. Missing channels leave the result as it is.
abi::Result ExpectedInit(const HostOptions& options) {
    for (const std::uint32_t version : options.offeredVersions) {
        if (version == abi::kTelemetryVersion100 || version == abi::kTelemetryVersion101) {
            return options.failingEvents.empty() ? abi::kOk : abi::kGenericError;
        }
    }
    return abi::kUnsupported;
}

// Runs the host and a small model of the game side by side. Each setter changes both, and frame()
// works out the expected block before the host runs the frame. The clock, speed, limit and pause
// state outlive a shutdown, while expected_ starts over with each successful init.
class Session {
public:
    explicit Session(const HostOptions& options)
        : options_(options), host_({&scs_telemetry_init, &scs_telemetry_shutdown}, options) {}

    void init() {
        if (host_.initialized()) {
            return;  // the game never inits twice
        }
        const abi::Result result = host_.init();
        Require(result == ExpectedInit(options_), "init's result follows the offer");
        Require(ObjectsPresent() == (result == abi::kOk ? 4U : 0U),
                "init makes all four objects or none");
        if (result == abi::kOk) {
            expected_ = {};
            // A new init counts as paused until a frame says otherwise, so if the game is already
            // running, the first frame announces the start and the flag becomes 1.
            announcedPaused_ = true;
            CheckBlock(expected_);
        }
    }

    void shutdown() {
        // Read before the call, which ends the initialized state. The host is asked to shut down
        // either way, but the objects are checked only if there was a session to end.
        const bool was = host_.initialized();
        host_.shutdown();
        if (was) {
            Require(ObjectsPresent() == 0, "shutdown removes its objects");
        }
    }

    void frame() {
        if (!host_.initialized()) {
            return;
        }
        // A change of pause shows up at the next frame, not when it is set. A start and a pause
        // between two frames cancel out, and the flag stays as it was.
        if (paused_ != announcedPaused_) {
            announcedPaused_ = paused_;
            expected_.flag = paused_ ? 0 : 1;
        }
        // A paused frame delivers no channels, so a clock set to 600 during a pause leaves the old
        // clock in the block until the first running frame.
        if (!paused_) {
            deliver(abi::kChannelGameTime, [&] { expected_.clock = clock_; });
            deliver(abi::kChannelTruckSpeed, [&] { expected_.speed = speed_; });
            deliver(abi::kChannelSpeedLimit, [&] { expected_.limit = limit_; });
        }
        host_.frame();
        CheckBlock(expected_);
    }

    void pause(bool paused) {
        paused_ = paused;
        host_.setPaused(paused);
    }
    void clock(std::uint32_t minutes) {
        clock_ = minutes;
        host_.setClock(minutes);
    }
    void speed(float metresPerSecond) {
        speed_ = metresPerSecond;
        host_.setSpeed(metresPerSecond);
    }
    void limit(float metresPerSecond) {
        limit_ = metresPerSecond;
        host_.setLimit(metresPerSecond);
    }

    // Another process of the player's user truncates one of the four files.
    void shrink(std::size_t object) {
        // Without a session the files are gone and truncate would fail. The name survives the
        // truncation, so ObjectsPresent still counts the object, and the next frame's CheckBlock
        // demands a telemetry block of full size again.
        if (host_.initialized()) {
            Require(::truncate(kObjectFiles[object].c_str(), 0) == 0, "the object can be shrunk");
        }
    }

    // Shuts down first so that violations made during the shutdown count too, and prints them all
    // before Require aborts.
    void end() {
        shutdown();
        for (const auto& violation : host_.violations()) {
            std::fprintf(stderr, "violation: %s\n", violation.c_str());
        }
        Require(host_.violations().empty(), "the plugin keeps the game's rules");
    }

private:
    template <typename Set>
    void deliver(const char* channel, Set set) {
        // A missing channel keeps the zero that init gave it in expected_, whatever the setters
        // were passed.
        if (options_.missingChannels.count(channel) == 0) {
            set();
        }
    }

    HostOptions options_;
    GameHost host_;
    Expected expected_;
    bool paused_ = true;
    // The state last announced in a frame, while paused_ is the one last asked for.
    bool announcedPaused_ = true;
    std::uint32_t clock_ = 0;
    float speed_ = 0.0F;
    float limit_ = 0.0F;
};

enum class Step {
    Init,
    Shutdown,
    Frame,
    Frames,
    Start,
    Pause,
    Clock,
    Speed,
    Limit,
    Shrink,
    // ConsumeEnum draws from 0 to kMaxValue, so this must name the last step; one added after it
    // would not be drawn.
    kMaxValue = Shrink
};

}  // namespace
}  // namespace drovana::fuzz

// Runs once, before the first input, so all inputs of the process share the same /dev/shm.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    using namespace drovana::fuzz;
    if (!OwnSharedMemoryFolder()) {
        // Objects already there belong to another process: they would upset the counts of
        // ObjectsPresent, and shrink could truncate them.
        if (ObjectsPresent() != 0) {
            std::fprintf(stderr,
                         "plugin_session_fuzzer: no /dev/shm of its own (needs root) and a game "
                         "link's object exists: a game or drovana-sim runs\n");
            std::exit(1);
        }
        std::fprintf(stderr,
                     "plugin_session_fuzzer: no /dev/shm of its own; using the machine's\n");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace drovana::fuzz;
    FuzzedDataProvider input(data, size);
    Session session(OptionsFrom(input));
    // Starts with an init so that inputs without an Init step still reach the plugin.
    session.init();
    // The cap bounds one input to 64 steps, at most 512 frames. Without the check for remaining
    // bytes, used-up input would go on yielding Init, the enum's first value.
    for (int steps = 0; steps < 64 && input.remaining_bytes() > 0; ++steps) {
        switch (input.ConsumeEnum<Step>()) {
            case Step::Init:
                session.init();
                break;
            case Step::Shutdown:
                session.shutdown();
                break;
            case Step::Frame:
                session.frame();
                break;
            case Step::Frames:
                for (int i = input.ConsumeIntegralInRange<int>(2, 8); i > 0; --i) {
                    session.frame();
                }
                break;
            case Step::Start:
                session.pause(false);
                break;
            case Step::Pause:
                session.pause(true);
                break;
            case Step::Clock:
                session.clock(input.ConsumeIntegral<std::uint32_t>());
                break;
            case Step::Speed:
                // ConsumeFloatingPoint draws between the type's lowest and highest finite values,
                // so no NaN or infinity is set here.
                session.speed(input.ConsumeFloatingPoint<float>());
                break;
            case Step::Limit:
                session.limit(input.ConsumeFloatingPoint<float>());
                break;
            case Step::Shrink:
                session.shrink(input.ConsumeIntegralInRange<std::size_t>(0, 3));
                break;
        }
    }
    // Leaves no objects behind, since the next input runs in the same process and its init check
    // counts them from zero.
    session.end();
    return 0;
}
