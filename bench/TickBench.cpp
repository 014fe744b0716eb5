// A counting tick with the fake platform (waits are recorded, not slept) against the number of
// catalogue entries. Each entry is a minutes-left and a driving-done alert file. And the tick
// with no game window in front, which runs twice a second all day.
#include <benchmark/benchmark.h>

#include <string>

#include "app/Tachograph.h"
#include "platform/fake/FakePlatform.h"

namespace {

void CountingTick(benchmark::State& state) {
    drovana::fake::FakePlatform fake;
    const auto entries = static_cast<int>(state.range(0));
    for (int i = 0; i < entries; ++i) {
        // Values far from the driving that happens here, so every entry is read but none plays.
        fake.files.put("sound_tacho_" + std::to_string(10000 + i) + ".wav", "");
        fake.files.put("sound_driving_" + std::to_string(20000 + i) + ".wav", "");
    }
    drovana::Tachograph tacho(fake.ports());
    tacho.FormCreate();
    fake.showGameWindow();
    fake.installPlugin();
    std::uint32_t minute = 1000;
    for (auto _ : state) {
        fake.setTelemetry({.flag = 1,
                           .clock = ++minute,
                           .speed = drovana::fake::KmhToPluginMs(80.0),
                           .limit = 0.0F});
        tacho.Timer2Timer();
        state.PauseTiming();
        fake.log.calls.clear();  // the fake's own record would otherwise grow without bound
        fake.gameLines.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(CountingTick)->Arg(0)->Arg(10)->Arg(100)->Arg(1000);

void IdleTick(benchmark::State& state) {
    drovana::fake::FakePlatform fake;
    drovana::Tachograph tacho(fake.ports());
    tacho.FormCreate();
    std::size_t ticks = 0;
    for (auto _ : state) {
        tacho.Timer2Timer();
        // The fake records each look at the window in front; cleared now and then, as pausing
        // the clock at every tick would cost more than the tick.
        if (++ticks % 4096 == 0) {
            fake.log.calls.clear();
        }
    }
    benchmark::DoNotOptimize(tacho.statusLines());
}
BENCHMARK(IdleTick);

}  // namespace

BENCHMARK_MAIN();
