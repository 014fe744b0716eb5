// What the page for a second screen costs: the counting tick with the page off (as every player
// has it) and on (the tick publishes its figures), and one request for the figures, answered on
// a server thread.
#include <benchmark/benchmark.h>

#include <string>

#include "app/Tachograph.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fake/FakeWebServer.h"

namespace {

void CountingTick(benchmark::State& state, bool pageOn) {
    drovana::fake::FakePlatform fake;
    drovana::fake::FakeWebServer server;
    drovana::Tachograph tacho(fake.ports());
    tacho.AttachWebServer(server);
    tacho.FormCreate();
    if (pageOn) {
        tacho.SwitchWebView(true);
    }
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
        fake.log.calls.clear();
        fake.gameLines.clear();
        state.ResumeTiming();
    }
}

void CountingTickPageOff(benchmark::State& state) {
    CountingTick(state, false);
}
BENCHMARK(CountingTickPageOff);

void CountingTickPageOn(benchmark::State& state) {
    CountingTick(state, true);
}
BENCHMARK(CountingTickPageOn);

void FiguresRequest(benchmark::State& state) {
    drovana::fake::FakePlatform fake;
    drovana::fake::FakeWebServer server;
    drovana::Tachograph tacho(fake.ports());
    tacho.AttachWebServer(server);
    tacho.FormCreate();
    tacho.SwitchWebView(true);
    fake.showGameWindow();
    fake.installPlugin();
    fake.setTelemetry(
        {.flag = 1, .clock = 1000, .speed = drovana::fake::KmhToPluginMs(80.0), .limit = 0.0F});
    tacho.Timer2Timer();
    const std::string target = "/status.json?token=" + tacho.settings().web_view_token;
    for (auto _ : state) {
        benchmark::DoNotOptimize(server.ask(target));
    }
}
BENCHMARK(FiguresRequest);

}  // namespace

BENCHMARK_MAIN();
