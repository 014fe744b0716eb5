// The plugin's own work per game frame: frame start, the three channel callbacks, frame end,
// against a minimal game that only keeps the callbacks. Without a line waiting, and with one
// line to show (taken by the worker beforehand, outside the timing); and what the Windows plugin
// adds per frame under Wine for the Linux side. Creates the game link's
// objects: run it where no game or drovana-sim runs (e.g. in a private /dev/shm).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "TelemetryAbi.h"
#include "TelemetryMirror.h"
#include "platform/GameLinkLayout.h"

namespace {

namespace abi = drovana::plugin::abi;
namespace gamelink = drovana::gamelink;

// What the plugin hands over at init: one callback and context per event, the channels in
// registration order, and a count of the lines logged. Event ids index the arrays directly, so an
// id has to stay below 8.
struct Registered {
    abi::EventCallback events[8] = {};
    void* eventContexts[8] = {};
    struct Channel {
        abi::ChannelCallback callback;
        void* context;
        abi::ValueType type;
        // A copy, so the text passed at registration need not outlive that call.
        std::string name;
    };
    std::vector<Channel> channels;
    std::size_t logCalls = 0;
};
Registered game;

void Log(abi::LogType, const char*) {
    ++game.logCalls;
}
abi::Result RegisterEvent(abi::EventId event, abi::EventCallback callback, void* context) {
    game.events[event] = callback;
    game.eventContexts[event] = context;
    return abi::kOk;
}
abi::Result UnregisterEvent(abi::EventId event) {
    game.events[event] = nullptr;
    return abi::kOk;
}
abi::Result RegisterChannel(const char* name, std::uint32_t, abi::ValueType type, abi::ChannelFlags,
                            abi::ChannelCallback callback, void* context) {
    game.channels.push_back({callback, context, type, name});
    return abi::kOk;
}
// Leaves the entry in game.channels; the reset at the start of the next PluginSession drops it.
abi::Result UnregisterChannel(const char*, std::uint32_t, abi::ValueType) {
    return abi::kOk;
}

void Fire(abi::EventId event, const void* info) {
    game.events[event](event, info, game.eventContexts[event]);
}

// Plays one game frame in the order start, channels, end. Channels of type u32 get the clock; any
// other type is filled in as a float of 22.5.
void Frame(std::uint32_t clock) {
    static const abi::FrameStart start{};
    Fire(abi::kEventFrameStart, &start);
    for (const auto& channel : game.channels) {
        abi::Value value{};
        value.type = channel.type;
        if (channel.type == abi::kTypeU32) {
            value.u32 = clock;
        } else {
            value.f32 = 22.5F;
        }
        channel.callback(channel.name.c_str(), abi::kNilIndex, &value, channel.context);
    }
    Fire(abi::kEventFrameEnd, nullptr);
}

// Writes a line into the message block and signals it, as Drovana does.
void SendLine(const char* text) {
    const int fd = ::shm_open(gamelink::kMessageBlock.path, O_RDWR, 0);
    auto* block = static_cast<unsigned char*>(
        ::mmap(nullptr, gamelink::kMessageBlockBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    ::close(fd);
    gamelink::EncodeLine(text, std::strlen(text), block);
    ::munmap(block, gamelink::kMessageBlockBytes);
    sem_t* ready = ::sem_open(gamelink::kReadySignal.path, 0);
    ::sem_post(ready);
    ::sem_close(ready);
}

class PluginSession {
public:
    PluginSession() {
        // The library may call a benchmark function several times while it settles the iteration
        // count. Without this reset, channels of earlier sessions would pile up and be called
        // again in each frame.
        game = Registered{};
        abi::TelemetryInitParams params{};
        params.common = {"Euro Truck Simulator 2", "eut2", abi::MakeVersion(1, 18), 0, &Log};
        params.registerForEvent = &RegisterEvent;
        params.unregisterFromEvent = &UnregisterEvent;
        params.registerForChannel = &RegisterChannel;
        params.unregisterFromChannel = &UnregisterChannel;
        ok_ = scs_telemetry_init(abi::kTelemetryVersion101, &params) == abi::kOk;
        Fire(abi::kEventStarted, nullptr);
    }
    // A copy would shut the plugin down a second time.
    PluginSession(const PluginSession&) = delete;
    PluginSession& operator=(const PluginSession&) = delete;
    ~PluginSession() {
        if (ok_) {
            scs_telemetry_shutdown();
        }
    }
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

void FrameWithoutLine(benchmark::State& state) {
    PluginSession session;
    if (!session.ok()) {
        state.SkipWithError("init failed: the game link's objects are in use?");
        return;
    }
    std::uint32_t clock = 1000;
    for (auto _ : state) {
        Frame(++clock);
    }
}
BENCHMARK(FrameWithoutLine);

void FrameShowingALine(benchmark::State& state) {
    PluginSession session;
    if (!session.ok()) {
        state.SkipWithError("init failed: the game link's objects are in use?");
        return;
    }
    std::uint32_t clock = 1000;
    std::size_t shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t before = game.logCalls;
        SendLine("Rest time: 0:45 (11:00)    Full day drive time: 4:30 (4:30/9:00)");
        // The worker looks every 20 ms and rests 20 ms after each line it takes.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        state.ResumeTiming();
        Frame(++clock);
        shown += game.logCalls - before;
    }
    state.counters["lines_shown_per_frame"] =
        benchmark::Counter(static_cast<double>(shown), benchmark::Counter::kAvgIterations);
}
BENCHMARK(FrameShowingALine)->Iterations(100);

// What the Windows plugin's frame end adds under Wine (a Proton game): the block's copy for the
// worker that writes the Linux side. The writes to the Linux files are the worker's, never the
// frame's.
void FrameEndCopyForTheLinuxSide(benchmark::State& state) {
    unsigned char block[gamelink::kTelemetryBlockBytes] = {};
    drovana::plugin::TelemetryMirror mirror;
    std::uint32_t clock = 1000;
    for (auto _ : state) {
        gamelink::StoreField(block, gamelink::kClock, ++clock);
        mirror.store(block);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FrameEndCopyForTheLinuxSide);

}  // namespace

BENCHMARK_MAIN();
