#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SimSupport.h"
#include "SimTelemetryState.h"
#include "platform/win32/UniqueHandle.h"

namespace drovana::sim {

// The names of the game link's objects; the defaults are the ones the plugin uses.
struct WinGameLinkNames {
    std::string telemetry = gamelink::kTelemetryBlock.name();
    std::string messages = gamelink::kMessageBlock.name();
    std::string complete = gamelink::kCompleteSignal.name();
    std::string ready = gamelink::kReadySignal.name();
};

using WinGameLine = GameLine;

// A file mapping on the paging file that this process created, mapped for reading and writing.
// Windows removes it when the last handle or view is gone, also when the process is killed.
class CreatedMapping {
public:
    // nullptr and a reason in `error` when one of that name exists (unless `replace`) or it
    // cannot be made.
    static std::unique_ptr<CreatedMapping> Create(const std::string& name, std::size_t size,
                                                  bool replace, std::string& error);
    CreatedMapping(UniqueHandle handle, std::byte* view)
        : handle_(std::move(handle)), view_(view) {}
    CreatedMapping(const CreatedMapping&) = delete;
    CreatedMapping& operator=(const CreatedMapping&) = delete;
    ~CreatedMapping() { ::UnmapViewOfFile(view_); }

    std::byte* data() { return view_; }

private:
    UniqueHandle handle_;
    std::byte* view_;
};

// The plugin's side of the game link on Windows: the telemetry block, the message block, and the
// auto-reset events "SCSMemoryComplete" and "SCSMemoryReady". Writes flag, clock, speed and limit;
// advances the clock at a rate; takes each line within a few milliseconds of "ready" being set.
class WinGameSimulator {
public:
    using LineHandler = SimTelemetryState::LineHandler;

    static std::unique_ptr<WinGameSimulator> Create(const WinGameLinkNames& names, bool replace,
                                                    std::string& error, LineHandler onLine = {});
    WinGameSimulator(const WinGameSimulator&) = delete;
    WinGameSimulator& operator=(const WinGameSimulator&) = delete;
    ~WinGameSimulator();

    void setActive(std::uint8_t active) { state_.setActive(active); }
    void setClock(std::uint32_t gameMinutes) { state_.setClock(gameMinutes); }
    void setSpeedKmh(double kmh) { state_.setSpeedKmh(kmh); }  // written as m/s, 32-bit float
    void setLimitKmh(double kmh) { state_.setLimitKmh(kmh); }
    // Game minutes per real second; 0 stops the clock.
    void setRate(double minutesPerSecond) { state_.setRate(minutesPerSecond); }

    // What the script commands set.
    SimGameControls& controls() { return state_; }
    std::uint32_t clock() const { return state_.clock(); }
    std::vector<WinGameLine> lines() const { return state_.lines(); }
    // Waits until at least `count` lines have been taken; false on time-out.
    bool waitForLines(std::size_t count, std::chrono::milliseconds timeout) const {
        return state_.waitForLines(count, timeout);
    }

    struct Objects {
        std::unique_ptr<CreatedMapping> telemetry;
        std::unique_ptr<CreatedMapping> messages;
        UniqueHandle ready;
        UniqueHandle complete;
    };
    WinGameSimulator(Objects objects, LineHandler onLine);

private:
    void takeLines();

    Objects objects_;
    SimTelemetryState state_;  // after objects_: it writes to the telemetry block until it ends
    UniqueHandle stop_;
    std::thread lineThread_;
};

}  // namespace drovana::sim
