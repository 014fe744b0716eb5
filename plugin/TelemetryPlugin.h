#pragma once

#include <atomic>
#include <cstdint>

#include "GameLinkObjects.h"
#include "LineQueue.h"
#include "TelemetryAbi.h"

namespace drovana::plugin {

// The plugin's whole state and behaviour behind the two entry points. Everything but the worker
// runs on the game's thread, inside a call from the game. Every member starts as zero, so that
// the state (the line slots above all) lies in .bss and not in the library's file.
class TelemetryPlugin {
public:
    // constexpr lets the global instance be constinit, so it is ready before any code of the
    // library runs.
    constexpr TelemetryPlugin() = default;
    // A copy's channels_ would still point at the fields of its source.
    TelemetryPlugin(const TelemetryPlugin&) = delete;
    TelemetryPlugin& operator=(const TelemetryPlugin&) = delete;

    abi::Result init(std::uint32_t version, const void* params);
    void shutdown();

private:
    struct Channel {
        const char* name = nullptr;
        abi::ValueType type = abi::kTypeInvalid;
        void* value = nullptr;  // the plugin's field of that type
        bool registered = false;
    };
    static constexpr int kChannelCount = 3;
    static constexpr abi::EventId kEvents[] = {abi::kEventFrameStart, abi::kEventFrameEnd,
                                               abi::kEventPaused, abi::kEventStarted};
    // Has to equal the length of kEvents, since registerEvents and release use it to index that
    // array and eventRegistered_.
    static constexpr int kEventCount = 4;

    static void OnEvent(abi::EventId event, const void* eventInfo, void* context);
    static void OnChannel(const char* name, std::uint32_t index, const abi::Value* value,
                          void* context);
    static void RunWorker(void* self);

    bool registerEvents();
    void registerChannels();
    enum class Moment { Init, Shutdown };
    void release(Moment moment);
    void resetValues();
    void describeChannels();
    void writeBlock();
    void showQueuedLines();
    void takeLines();
    [[gnu::format(printf, 3, 4)]] void log(abi::LogType type, const char* format, ...);

    bool initialized_ = false;
    abi::LogFunction log_ = nullptr;
    abi::RegisterForEvent registerForEvent_ = nullptr;
    abi::UnregisterFromEvent unregisterFromEvent_ = nullptr;
    abi::RegisterForChannel registerForChannel_ = nullptr;
    abi::UnregisterFromChannel unregisterFromChannel_ = nullptr;
    bool eventRegistered_[kEventCount] = {};

    // Game thread only.
    std::uint8_t flag_ = 0;
    std::uint32_t clock_ = 0;
    float speed_ = 0.0F;
    float limit_ = 0.0F;
    bool reportedWorkerFailure_ = false;
    Channel channels_[kChannelCount] = {};
    unsigned char block_[kTelemetryBlockBytes] = {};  // as last written

    // Worker only.
    unsigned char messageBlock_[kMessageBlockBytes] = {};
    std::uint64_t lastLineAt_ = 0;  // ms, MonotonicMilliseconds

    GameLinkObjects objects_;
    WorkerThread worker_;
    StopSignal stopWorker_;
    std::atomic<bool> workerFailed_{false};
    LineQueue lines_;
};

}  // namespace drovana::plugin
