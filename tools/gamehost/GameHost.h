#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PluginLibrary.h"
#include "TelemetryAbi.h"

namespace drovana::gamehost {

namespace abi = plugin::abi;

struct HostOptions {
    std::string gameId = "eut2";
    std::string gameName = "Euro Truck Simulator 2";
    std::uint32_t gameVersion = abi::MakeVersion(1, 18);
    // API versions offered, newest first.
    std::vector<std::uint32_t> offeredVersions = {abi::MakeVersion(1, 2), abi::kTelemetryVersion101,
                                                  abi::kTelemetryVersion100};
    // Channels this game does not have (as an older game version): registering gives not_found.
    std::set<std::string> missingChannels;
    // Events whose registration fails (generic error), to try a plugin's failure path.
    std::set<abi::EventId> failingEvents;
};

struct LogLine {
    abi::LogType type = abi::kLogMessage;
    std::string text;
    double seconds = 0.0;  // since the host was made
};

// One registered channel as the host keeps it.
struct ChannelRegistration {
    std::string name;
    std::uint32_t index = abi::kNilIndex;
    abi::ValueType type = abi::kTypeInvalid;
    abi::ChannelFlags flags = 0;
    abi::ChannelCallback callback = nullptr;
    void* context = nullptr;
    bool delivered = false;  // a value went out since registration
    abi::Value last{};
};

// The game's side of the telemetry interface, played strictly by its rules: version
// negotiation from newest to oldest, one callback per event, the channel rules and result codes,
// the event order of a frame, no channel calls while paused, frames going on while paused, the
// init record poisoned once init returns. Every call from the plugin into the game is checked for
// the thread (the one that made the host) and for being inside a call from the game; each breach
// is kept as a violation. One host at a time per process.
class GameHost {
public:
    using LogHandler = std::function<void(const LogLine&)>;

    GameHost(PluginEntryPoints plugin, HostOptions options = {}, LogHandler onLog = {});
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;
    ~GameHost();

    // Offers the versions in turn; the last result. Each try is kept (versionTries()).
    abi::Result init();
    // Calls shutdown if init succeeded, then drops the registrations left over, as the game does.
    void shutdown();
    bool initialized() const { return initialized_; }

    // The telemetry's state; a change of pause is announced at the start of the next frame.
    void setPaused(bool paused) { paused_ = paused; }
    void setClock(std::uint32_t minutes) { clock_ = minutes; }
    void setSpeed(float metresPerSecond) { speed_ = metresPerSecond; }
    void setLimit(float metresPerSecond) { limit_ = metresPerSecond; }
    // One frame: paused/started on a change, frame start, the channels unless paused, frame end.
    void frame();
    // Frames every `interval` for `duration` (real time).
    void runFrames(std::chrono::milliseconds duration, std::chrono::milliseconds interval);

    struct VersionTry {
        std::uint32_t version;
        abi::Result result;
    };
    const std::vector<VersionTry>& versionTries() const { return versionTries_; }
    std::vector<LogLine> logLines() const;
    std::vector<std::string> violations() const;
    std::set<abi::EventId> registeredEvents() const;
    std::vector<std::string> registeredChannels() const;
    // Registrations the plugin left for the game to remove at its last shutdown.
    std::size_t leftOverAtShutdown() const { return leftOver_; }

private:
    enum class Context { None, Init, Shutdown, Event, Channel };
    struct EventRegistration {
        abi::EventCallback callback;
        void* context;
    };
    class CallScope;

    static GameHost* Active();
    static void Log(abi::LogType type, const char* text);
    static abi::Result RegisterForEvent(abi::EventId event, abi::EventCallback callback,
                                        void* context);
    static abi::Result UnregisterFromEvent(abi::EventId event);
    static abi::Result RegisterForChannel(const char* name, std::uint32_t index,
                                          abi::ValueType type, abi::ChannelFlags flags,
                                          abi::ChannelCallback callback, void* context);
    static abi::Result UnregisterFromChannel(const char* name, std::uint32_t index,
                                             abi::ValueType type);

    // Thread and call context of a call into the game; false (and a violation) when wrong.
    bool callAllowed(const char* what);
    void violation(std::string text);
    void fireEvent(abi::EventId event, const void* info);
    void deliverChannels();
    abi::Value currentValue(const ChannelRegistration& channel) const;
    abi::Result tryInit(std::uint32_t version);

    PluginEntryPoints plugin_;
    HostOptions options_;
    LogHandler onLog_;
    const std::thread::id gameThread_ = std::this_thread::get_id();
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();

    bool initialized_ = false;
    std::uint32_t version_ = 0;
    Context context_ = Context::None;
    abi::EventId currentEvent_ = abi::kEventInvalid;
    std::map<abi::EventId, EventRegistration> events_;
    std::vector<ChannelRegistration> channels_;
    std::vector<VersionTry> versionTries_;
    std::size_t leftOver_ = 0;

    bool paused_ = true;           // telemetry starts paused
    bool announcedPaused_ = true;  // what the plugin was last told
    bool firstFrame_ = true;
    std::uint64_t simulationMicroseconds_ = 0;
    std::uint32_t clock_ = 0;
    float speed_ = 0.0F;
    float limit_ = 0.0F;

    mutable std::mutex mutex_;  // log lines and violations: read from any thread
    std::vector<LogLine> log_;
    std::vector<std::string> violations_;
};

}  // namespace drovana::gamehost
