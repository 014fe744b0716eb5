#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SimControls.h"
#include "SimSupport.h"

namespace drovana::sim {

struct GameLine {
    double seconds = 0.0;  // since the simulator started
    std::string text;      // the UTF-8 bytes as written, at most 4094
};

// The game's side of the link without its objects, shared by the Linux and the Windows
// simulator: flag, clock, speed and limit, written to the telemetry block on every change; a
// thread that advances the clock at the rate; and the lines taken so far.
class SimTelemetryState final : public SimGameControls {
public:
    using LineHandler = std::function<void(const GameLine&)>;
    // Writes the whole telemetry block (kTelemetryBytes) into the simulator's object.
    using Publish = std::function<void(const std::byte* block)>;

    // Publishes the block at once and on every change, until stop().
    SimTelemetryState(Publish publish, LineHandler onLine);
    SimTelemetryState(const SimTelemetryState&) = delete;
    SimTelemetryState& operator=(const SimTelemetryState&) = delete;
    ~SimTelemetryState() override;

    void setActive(std::uint8_t active) override;
    void setClock(std::uint32_t gameMinutes) override;
    void setSpeedKmh(double kmh) override;  // written as m/s, 32-bit float
    void setLimitKmh(double kmh) override;
    // Game minutes per real second; 0 stops the clock.
    void setRate(double minutesPerSecond) override;

    std::uint32_t clock() const;
    double secondsSinceStart() const;

    // Stamps a line taken from the message block, hands it to the handler (outside the lock, so
    // that the handler may take its time) and keeps it.
    void addLine(std::string text);
    std::vector<GameLine> lines() const;
    // Waits until at least `count` lines have been taken; false on time-out.
    bool waitForLines(std::size_t count, std::chrono::milliseconds timeout) const;

    // Ends the clock thread; stopping() is true from then on, for the simulator's line taker.
    void stop();
    bool stopping() const;

private:
    using Clock = std::chrono::steady_clock;

    void writeTelemetryLocked();
    void advanceClock();

    Publish publish_;
    LineHandler onLine_;
    std::array<std::byte, kTelemetryBytes> block_{};
    const Clock::time_point startedAt_ = Clock::now();

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::uint8_t active_ = 0;
    double clockMinutes_ = 0.0;  // fractional while the clock runs
    float speedMs_ = 0.0F;
    float limitMs_ = 0.0F;
    double rate_ = 0.0;
    Clock::time_point rateFrom_ = Clock::now();
    std::vector<GameLine> lines_;

    std::thread clockThread_;
};

}  // namespace drovana::sim
