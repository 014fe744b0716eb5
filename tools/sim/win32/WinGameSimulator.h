#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "SimSupport.h"
#include "platform/win32/UniqueHandle.h"

namespace drovana::sim {

// The names of the game link's objects; the defaults are the ones the plugin uses.
struct WinGameLinkNames {
    std::string telemetry = "SCSTelemetryExample";
    std::string messages = "SCSTelemetryLogInput";
    std::string complete = "SCSMemoryComplete";
    std::string ready = "SCSMemoryReady";
};

struct WinGameLine {
    double seconds = 0.0;  // since the simulator started
    std::string text;      // the UTF-8 bytes as written, at most 4094
};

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
    using LineHandler = std::function<void(const WinGameLine&)>;

    static std::unique_ptr<WinGameSimulator> Create(const WinGameLinkNames& names, bool replace,
                                                    std::string& error, LineHandler onLine = {});
    WinGameSimulator(const WinGameSimulator&) = delete;
    WinGameSimulator& operator=(const WinGameSimulator&) = delete;
    ~WinGameSimulator();

    void setActive(std::uint8_t active);
    void setClock(std::uint32_t gameMinutes);
    void setSpeedKmh(double kmh);  // written as m/s, 32-bit float
    void setLimitKmh(double kmh);
    // Game minutes per real second; 0 stops the clock.
    void setRate(double minutesPerSecond);

    std::uint32_t clock() const;
    std::vector<WinGameLine> lines() const;
    // Waits until at least `count` lines have been taken; false on time-out.
    bool waitForLines(std::size_t count, std::chrono::milliseconds timeout) const;

    struct Objects {
        std::unique_ptr<CreatedMapping> telemetry;
        std::unique_ptr<CreatedMapping> messages;
        UniqueHandle ready;
        UniqueHandle complete;
    };
    WinGameSimulator(Objects objects, LineHandler onLine);

private:
    using Clock = std::chrono::steady_clock;

    void writeTelemetryLocked();
    void advanceClock();
    void takeLines();

    Objects objects_;
    LineHandler onLine_;
    const Clock::time_point startedAt_ = Clock::now();
    UniqueHandle stop_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    std::uint8_t active_ = 0;
    double clockMinutes_ = 0.0;  // fractional while the clock runs
    float speedMs_ = 0.0F;
    float limitMs_ = 0.0F;
    double rate_ = 0.0;
    Clock::time_point rateFrom_ = Clock::now();
    std::vector<WinGameLine> lines_;

    std::thread clockThread_;
    std::thread lineThread_;
};

}  // namespace drovana::sim
