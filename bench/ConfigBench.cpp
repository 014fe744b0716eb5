// SaveConfig's formatting and sorting against the number of lines in config.cfg.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/fake/FakePlatform.h"
#include "settings/ConfigFile.h"

namespace {

void SaveConfig(benchmark::State& state) {
    drovana::fake::FakePlatform fake;
    const auto lines = static_cast<int>(state.range(0));
    std::string text;
    // The 21 lines of the system's own; the rest are lines it keeps without knowing them.
    for (int i = 21; i < lines; ++i) {
        text += "unknown_key_" + std::to_string((i * 7919) % 100000) + "=value\r\n";
    }
    fake.files.put("config.cfg", text);
    drovana::ConfigFile config(fake.files);
    drovana::TachoSettings settings;
    drovana::TachoAccounts accounts;
    config.LoadConfig(settings, accounts);
    for (auto _ : state) {
        accounts.tacho_driving_time += 1.0;
        benchmark::DoNotOptimize(config.SaveConfig(settings, accounts));
        state.PauseTiming();
        fake.log.calls.clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(lines);
}
BENCHMARK(SaveConfig)->Arg(21)->Arg(1000)->Arg(10000)->Complexity();

}  // namespace

BENCHMARK_MAIN();
