#include "TelemetryPlugin.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/GameLinkLayout.h"

namespace drovana::plugin {
namespace {

// The worker looks for a line this often (shutdown waits for it as long at the most), and takes
// one line in that time at the most, however fast the signals come.
constexpr std::uint32_t kLineWaitMs = 20;
// Drovana writes the lines of one tick 120 ms apart, and the next tick's first line at least
// 240 ms after them: a longer pause starts a new report.
constexpr std::uint64_t kReportPauseMs = 190;

// Every line of the plugin's own says whose it is.
void LogFormatted(abi::LogFunction log, abi::LogType type, const char* format, va_list arguments) {
    constexpr char kPrefix[] = "drovana-telemetry: ";
    constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
    char text[512];
    std::memcpy(text, kPrefix, kPrefixLength);
    std::vsnprintf(text + kPrefixLength, sizeof text - kPrefixLength, format, arguments);
    log(type, text);
}

[[gnu::format(printf, 3, 4)]] void LogTo(abi::LogFunction log, abi::LogType type,
                                         const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    LogFormatted(log, type, format, arguments);
    va_end(arguments);
}

}  // namespace

abi::Result TelemetryPlugin::init(std::uint32_t version, const void* params) {
    if (version != abi::kTelemetryVersion100 && version != abi::kTelemetryVersion101) {
        return abi::kUnsupported;
    }
    const auto* record = static_cast<const abi::TelemetryInitParams*>(params);
    if (record == nullptr || record->common.log == nullptr || record->registerForEvent == nullptr ||
        record->unregisterFromEvent == nullptr || record->registerForChannel == nullptr ||
        record->unregisterFromChannel == nullptr) {
        return abi::kInvalidParameter;
    }
    if (initialized_) {
        LogTo(record->common.log, abi::kLogError, "initialised twice without shutdown");
        return abi::kGenericError;
    }
    // The record dies with this call: keep only the functions.
    log_ = record->common.log;
    registerForEvent_ = record->registerForEvent;
    unregisterFromEvent_ = record->unregisterFromEvent;
    registerForChannel_ = record->registerForChannel;
    unregisterFromChannel_ = record->unregisterFromChannel;
    resetValues();
    describeChannels();

    ErrorText error;
    if (!objects_.create(error)) {
        log(abi::kLogError, "%s; the game link is off", error.text);
        return abi::kGenericError;
    }
    writeBlock();
    if (!registerEvents()) {
        release(Moment::Init);
        return abi::kGenericError;
    }
    registerChannels();
    stopWorker_.lower();
    if (!worker_.start(&TelemetryPlugin::RunWorker, this)) {
        log(abi::kLogError, "cannot start its thread; the game link is off");
        release(Moment::Init);
        return abi::kGenericError;
    }
    initialized_ = true;
    log_(abi::kLogMessage,
         "drovana-telemetry " DROVANA_PLUGIN_VERSION ": the game link for Drovana is ready");
    bool warning = false;
    if (const char* note = objects_.note(warning); note[0] != '\0') {
        log(warning ? abi::kLogWarning : abi::kLogMessage, "%s", note);
    }
    return abi::kOk;
}

void TelemetryPlugin::shutdown() {
    if (!initialized_) {
        return;
    }
    flag_ = 0;
    writeBlock();
    release(Moment::Shutdown);
    initialized_ = false;
}

void TelemetryPlugin::resetValues() {
    flag_ = 0;
    clock_ = 0;
    speed_ = 0.0F;
    limit_ = 0.0F;
    reportedWorkerFailure_ = false;
    workerFailed_.store(false);
    lastLineAt_ = 0;
    lines_.clear();
}

void TelemetryPlugin::describeChannels() {
    channels_[0] = {abi::kChannelGameTime, abi::kTypeU32, &clock_};
    channels_[1] = {abi::kChannelTruckSpeed, abi::kTypeFloat, &speed_};
    channels_[2] = {abi::kChannelSpeedLimit, abi::kTypeFloat, &limit_};
}

bool TelemetryPlugin::registerEvents() {
    for (int i = 0; i < kEventCount; ++i) {
        const abi::Result result = registerForEvent_(kEvents[i], &TelemetryPlugin::OnEvent, this);
        if (result != abi::kOk) {
            log(abi::kLogError, "the game refused event %u (result %d)", kEvents[i], result);
            return false;
        }
        eventRegistered_[i] = true;
    }
    return true;
}

void TelemetryPlugin::registerChannels() {
    for (Channel& channel : channels_) {
        const abi::Result result =
            registerForChannel_(channel.name, abi::kNilIndex, channel.type, abi::kChannelEachFrame,
                                &TelemetryPlugin::OnChannel, &channel);
        channel.registered = result == abi::kOk;
        if (!channel.registered) {
            log(abi::kLogWarning, "the game refused channel %s (result %d); its value stays 0",
                channel.name, result);
        }
    }
}

// Stops the worker, shows what it took, removes the objects and the registrations. Channels may
// be unregistered during init but not during shutdown: after shutdown the game drops them itself.
void TelemetryPlugin::release(Moment moment) {
    stopWorker_.raise();
    worker_.join();
    showQueuedLines();
    objects_.destroy();
    for (Channel& channel : channels_) {
        if (channel.registered && moment == Moment::Init) {
            unregisterFromChannel_(channel.name, abi::kNilIndex, channel.type);
        }
        channel.registered = false;
    }
    for (int i = 0; i < kEventCount; ++i) {
        if (eventRegistered_[i]) {
            unregisterFromEvent_(kEvents[i]);
            eventRegistered_[i] = false;
        }
    }
}

void TelemetryPlugin::OnEvent(abi::EventId event, const void* /*eventInfo*/, void* context) {
    auto& plugin = *static_cast<TelemetryPlugin*>(context);
    switch (event) {
        case abi::kEventFrameEnd:
            plugin.writeBlock();
            plugin.showQueuedLines();
            break;
        case abi::kEventPaused:
            plugin.flag_ = 0;
            plugin.writeBlock();
            break;
        case abi::kEventStarted:
            plugin.flag_ = 1;  // written at frame end, with the frame's values
            break;
        default:
            break;
    }
}

void TelemetryPlugin::OnChannel(const char* /*name*/, std::uint32_t /*index*/,
                                const abi::Value* value, void* context) {
    const auto& channel = *static_cast<const Channel*>(context);
    // The tag must match before the cast below, which picks the type of the field written. On a
    // null or mismatched value the field keeps its last content.
    if (value == nullptr || value->type != channel.type) {
        return;
    }
    // The type tells which of the plugin's values the channel feeds.
    if (channel.type == abi::kTypeU32) {
        *static_cast<std::uint32_t*>(channel.value) = value->u32;
    } else {
        *static_cast<float*>(channel.value) = value->f32;
    }
}

// The whole block each time: one write, and a block that another process shrank is whole again.
void TelemetryPlugin::writeBlock() {
    gamelink::EncodeTelemetry({.flag = flag_, .clock = clock_, .speed = speed_, .limit = limit_},
                              block_);
    objects_.writeTelemetry(block_);
}

// Bounded: the lines that had arrived when the frame began, kSlots at the most, so that a worker
// that keeps taking lines cannot hold the frame.
void TelemetryPlugin::showQueuedLines() {
    const std::uint32_t mark = lines_.mark();
    for (std::uint32_t shown = 0; shown < LineQueue::kSlots; ++shown) {
        const LineText* line = lines_.take(mark);
        if (line == nullptr) {
            break;
        }
        log_(abi::kLogMessage, line->text);
    }
    lines_.done();
    if (const std::uint32_t dropped = lines_.takeDropped(); dropped > 0) {
        log(abi::kLogWarning, "%u lines from Drovana were lost", dropped);
    }
    if (workerFailed_.load(std::memory_order_relaxed) && !reportedWorkerFailure_) {
        reportedWorkerFailure_ = true;
        log(abi::kLogError, "waiting for Drovana's lines failed; none follow");
    }
}

void TelemetryPlugin::RunWorker(void* self) {
    static_cast<TelemetryPlugin*>(self)->takeLines();
}

// The worker: takes each line at once, whatever the game's frames do, and one line per
// kLineWaitMs at the most, on every system.
void TelemetryPlugin::takeLines() {
    while (!stopWorker_.raised()) {
        const LineSignal signal = objects_.waitForLine(kLineWaitMs, stopWorker_);
        if (signal == LineSignal::Failed) {
            workerFailed_.store(true, std::memory_order_relaxed);
            return;
        }
        if (signal == LineSignal::TimedOut || !objects_.readMessages(messageBlock_)) {
            continue;
        }
        const std::uint64_t now = MonotonicMilliseconds();
        const bool startsReport = lastLineAt_ == 0 || now - lastLineAt_ > kReportPauseMs;
        lastLineAt_ = now;
        TakeLine(messageBlock_, *lines_.reserve());
        lines_.commit(startsReport);
        stopWorker_.rest(kLineWaitMs);
    }
}

void TelemetryPlugin::log(abi::LogType type, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    LogFormatted(log_, type, format, arguments);
    va_end(arguments);
}

}  // namespace drovana::plugin
