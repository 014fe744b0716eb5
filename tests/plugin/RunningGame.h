/*
 * Runs a GameHost on its own thread, so that a test can change the telemetry and read the log
 * while frames go on. The constructor returns once init() has been tried; after that drive()
 * leaves values under the mutex, and the loop hands them to the host before its next frame. The
 * host lives on the thread's stack and is reachable through a pointer only between init and
 * shutdown. Tests therefore check initialised() before they ask for log lines or violations.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "GameHost.h"

namespace drovana::testing {

// The host is given metres per second: 80 km/h becomes about 22.2.
inline float KmhToMs(double kmh) {
    return static_cast<float>(kmh / 3.6);
}

// The game: a thread of its own that owns the host and runs a frame every 20 ms, taking the
// telemetry the test sets in between.
class RunningGame {
public:
    explicit RunningGame(gamehost::PluginEntryPoints plugin)
        : thread_([this, plugin] { run(plugin); }) {
        std::unique_lock lock(mutex_);
        // Also waits for ended_, because after a failed init() the thread may have cleared host_
        // again before this wait looks at it.
        changed_.wait(lock, [&] { return host_ != nullptr || ended_; });
    }
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;
    ~RunningGame() {
        // The loop notices this after its current frame and sleep. The join must come before the
        // members are destroyed, since run() uses them to its very end.
        stop_ = true;
        thread_.join();
    }

    bool initialised() {
        std::lock_guard lock(mutex_);
        return initResult_ == plugin::abi::kOk;
    }
    // Sets all three values under one lock, so no frame gets the new clock with the old speed. The
    // first call also ends the initial pause.
    void drive(std::uint32_t clock, double speedKmh) {
        std::lock_guard lock(mutex_);
        paused_ = false;
        clock_ = clock;
        speedKmh_ = speedKmh;
    }
    // Whether a log line is `text` (or, with `prefix`, starts with it).
    bool logged(std::string_view text, bool prefix = false) {
        std::lock_guard lock(mutex_);
        for (const auto& line : host_->logLines()) {
            if (prefix ? line.text.rfind(text, 0) == 0 : line.text == text) {
                return true;
            }
        }
        return false;
    }
    std::string logText() {
        std::lock_guard lock(mutex_);
        std::string all;
        for (const auto& line : host_->logLines()) {
            all += "[" + line.text + "]\n";
        }
        return all;
    }
    std::vector<std::string> violations() {
        std::lock_guard lock(mutex_);
        return host_->violations();
    }

private:
    // Creates, runs and shuts down the host on this one thread, so the plugin's entry points are
    // called from here and not from the test's thread.
    void run(gamehost::PluginEntryPoints plugin) {
        gamehost::GameHost host(plugin);
        const plugin::abi::Result result = host.init();
        {
            std::lock_guard lock(mutex_);
            // Published together with the result, so a constructor that sees host_ also finds the
            // outcome of init().
            host_ = &host;
            initResult_ = result;
        }
        changed_.notify_all();
        // A failed init() skips the frames and goes straight to shutdown.
        while (!stop_ && result == plugin::abi::kOk) {
            {
                std::lock_guard lock(mutex_);
                host.setPaused(paused_);
                host.setClock(clock_);
                host.setSpeed(KmhToMs(speedKmh_));
            }
            host.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        host.shutdown();
        std::lock_guard lock(mutex_);
        // Cleared under the lock before the host goes out of scope, so the pointer does not
        // outlive it.
        host_ = nullptr;
        ended_ = true;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    gamehost::GameHost* host_ = nullptr;
    // An error until run() stores the real result.
    plugin::abi::Result initResult_ = plugin::abi::kGenericError;
    bool ended_ = false;
    bool paused_ = true;
    std::uint32_t clock_ = 0;
    double speedKmh_ = 0.0;
    std::atomic<bool> stop_{false};
    // Declared last so that the mutex, the flags and the values exist before the thread starts to
    // use them.
    std::thread thread_;
};

}  // namespace drovana::testing
