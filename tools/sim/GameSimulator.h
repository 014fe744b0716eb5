#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SimObjects.h"
#include "SimSupport.h"

namespace drovana::sim {

// The names of the game link's objects; the defaults are the ones the plugin uses.
struct GameLinkNames {
    std::string telemetry = "SCSTelemetryExample";
    std::string messages = "SCSTelemetryLogInput";
    std::string complete = "SCSMemoryComplete";
    std::string ready = "SCSMemoryReady";

    // The default names with a suffix, so that parallel test runs do not meet.
    static GameLinkNames WithSuffix(std::string_view suffix);
};

struct GameLine {
    double seconds = 0.0;  // since the simulator started
    std::string text;      // the UTF-8 bytes as written, at most 4094
};

// The plugin's side of the game link: creates the telemetry block, the message block and both
// semaphores; writes flag, clock, speed and limit; advances the clock at a rate; takes each line
// within a few milliseconds of "ready" being posted. Destroying it removes every object.
class GameSimulator {
public:
    using LineHandler = std::function<void(const GameLine&)>;

    // nullptr and a reason in `error` when an object exists (without `replace`) or cannot be
    // made; objects created before the failure are removed again.
    static std::unique_ptr<GameSimulator> Create(const GameLinkNames& names, bool replace,
                                                 std::string& error, LineHandler onLine = {});
    GameSimulator(const GameSimulator&) = delete;
    GameSimulator& operator=(const GameSimulator&) = delete;
    ~GameSimulator();

    void setActive(std::uint8_t active);
    void setClock(std::uint32_t gameMinutes);
    void setSpeedKmh(double kmh);  // written as m/s, 32-bit float
    void setLimitKmh(double kmh);
    // Game minutes per real second; 0 stops the clock.
    void setRate(double minutesPerSecond);

    std::uint32_t clock() const;
    double secondsSinceStart() const;

    std::vector<GameLine> lines() const;
    // Waits until at least `count` lines have been taken; false on time-out.
    bool waitForLines(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    struct Objects {
        std::unique_ptr<CreatedSharedMemory> telemetry;
        std::unique_ptr<CreatedSharedMemory> messages;
        std::unique_ptr<CreatedSemaphore> complete;
        std::unique_ptr<CreatedSemaphore> ready;
    };

public:
    GameSimulator(Objects objects, LineHandler onLine);

private:
    using Clock = std::chrono::steady_clock;

    void writeTelemetryLocked();
    void advanceClock();
    void takeLines();

    Objects objects_;
    LineHandler onLine_;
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
    std::thread lineThread_;
};

}  // namespace drovana::sim
