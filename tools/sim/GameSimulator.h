#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "SimSupport.h"
#include "SimTelemetryState.h"

namespace drovana::sim {

// The names of the game link's objects; the defaults are the ones the plugin uses.
struct GameLinkNames {
    std::string telemetry = gamelink::kTelemetryBlock.name();
    std::string messages = gamelink::kMessageBlock.name();
    std::string complete = gamelink::kCompleteSignal.name();
    std::string ready = gamelink::kReadySignal.name();

    // The default names with a suffix, so that parallel test runs do not meet.
    static GameLinkNames WithSuffix(std::string_view suffix) {
        GameLinkNames names;
        for (std::string* name :
             {&names.telemetry, &names.messages, &names.complete, &names.ready}) {
            *name += suffix;
        }
        return names;
    }
};

// The plugin's side of the game link: creates the telemetry block, the message block and both
// signals (POSIX semaphores on Linux, auto-reset events on Windows); writes flag, clock, speed
// and limit; advances the clock at a rate; takes each line within a few milliseconds of "ready"
// being posted. Destroying it removes every object. Each system's objects are in linux/ and
// win32/.
class GameSimulator {
public:
    using LineHandler = SimTelemetryState::LineHandler;
    struct Objects;

    // nullptr and a reason in `error` when an object exists (without `replace`) or cannot be
    // made; objects created before the failure are removed again.
    static std::unique_ptr<GameSimulator> Create(const GameLinkNames& names, bool replace,
                                                 std::string& error, LineHandler onLine = {});
    GameSimulator(std::unique_ptr<Objects> objects, LineHandler onLine);
    GameSimulator(const GameSimulator&) = delete;
    GameSimulator& operator=(const GameSimulator&) = delete;
    ~GameSimulator();

    void setActive(std::uint8_t active) { state_.setActive(active); }
    void setClock(std::uint32_t gameMinutes) { state_.setClock(gameMinutes); }
    void setSpeedKmh(double kmh) { state_.setSpeedKmh(kmh); }  // written as m/s, 32-bit float
    void setLimitKmh(double kmh) { state_.setLimitKmh(kmh); }
    // Game minutes per real second; 0 stops the clock.
    void setRate(double minutesPerSecond) { state_.setRate(minutesPerSecond); }

    // What the script commands set.
    SimGameControls& controls() { return state_; }
    std::uint32_t clock() const { return state_.clock(); }
    double secondsSinceStart() const { return state_.secondsSinceStart(); }

    std::vector<GameLine> lines() const { return state_.lines(); }
    // Waits until at least `count` lines have been taken; false on time-out.
    bool waitForLines(std::size_t count, std::chrono::milliseconds timeout) const {
        return state_.waitForLines(count, timeout);
    }

private:
    void takeLines();

    std::unique_ptr<Objects> objects_;
    SimTelemetryState state_;  // after objects_: it writes to the telemetry block until it ends
    std::thread lineThread_;
};

}  // namespace drovana::sim
