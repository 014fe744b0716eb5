/*
 * Plays the game's side to a loaded telemetry plugin: offers it API versions, takes its
 * registrations, then calls it back with events and channel values one frame() at a time. The
 * functions handed over in tryInit carry no host argument, so calls from the plugin find their
 * host through the single activeHost pointer. CallScope notes in context_ why the plugin is
 * running, and the registration functions read that to decide whether a call is permitted just
 * then. frame() does nothing until init() has succeeded, and shutdown() empties events_ and
 * channels_ again. mutex_ guards the log lines and the violations, not the registrations.
 */
#include "GameHost.h"

#include <cstdio>
#include <cstring>

namespace drovana::gamehost {
namespace {

GameHost* activeHost = nullptr;

constexpr unsigned char kPoison = 0xA5;
constexpr std::uint64_t kFrameMicroseconds = 16667;

// The common channels and the truck channels the host knows, with the type each gives natively
// and the one it converts to.
struct KnownChannel {
    const char* name;
    abi::ValueType type;
    abi::ValueType alsoAs;
};
// A row naming the same type twice accepts that one type: rest.stop can be asked for as s32 alone,
// game.time as u32 or u64. A new row also needs a branch in currentValue, or its value stays zero.
constexpr KnownChannel kKnownChannels[] = {
    {abi::kChannelGameTime, abi::kTypeU32, abi::kTypeU64},
    {abi::kChannelTruckSpeed, abi::kTypeFloat, abi::kTypeDouble},
    {abi::kChannelSpeedLimit, abi::kTypeFloat, abi::kTypeDouble},
    {"local.scale", abi::kTypeFloat, abi::kTypeDouble},
    {"rest.stop", abi::kTypeS32, abi::kTypeS32},
};

const KnownChannel* FindKnown(const std::string& name) {
    for (const auto& known : kKnownChannels) {
        if (name == known.name) {
            return &known;
        }
    }
    return nullptr;
}

}  // namespace

// Marks the plugin code running as a direct result of a call from the game.
class GameHost::CallScope {
public:
    // Saves the context in force and lets the destructor put it back, so it is right again on
    // every way out of the block. The event is needed for event callbacks, where RegisterForEvent
    // compares it with the event asked for.
    CallScope(GameHost& host, Context context, abi::EventId event = abi::kEventInvalid)
        : host_(host), context_(host.context_), event_(host.currentEvent_) {
        host_.context_ = context;
        host_.currentEvent_ = event;
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;
    ~CallScope() {
        host_.context_ = context_;
        host_.currentEvent_ = event_;
    }

private:
    GameHost& host_;
    Context context_;
    abi::EventId event_;
};

GameHost::GameHost(PluginEntryPoints plugin, HostOptions options, LogHandler onLog)
    : plugin_(plugin), options_(std::move(options)), onLog_(std::move(onLog)) {
    // A second host would take over activeHost and receive the first plugin's calls, so the
    // process ends here instead.
    if (activeHost != nullptr) {
        std::fprintf(stderr, "drovana-game-host: one host at a time\n");
        std::abort();
    }
    activeHost = this;
}

GameHost::~GameHost() {
    // Has to come before activeHost is cleared: the plugin may still log or unregister during its
    // shutdown, and Active() aborts without a host.
    shutdown();
    activeHost = nullptr;
}

GameHost* GameHost::Active() {
    if (activeHost == nullptr) {
        std::fprintf(stderr, "drovana-game-host: the plugin called the game after it ended\n");
        std::abort();
    }
    return activeHost;
}

abi::Result GameHost::init() {
    if (initialized_) {
        violation("init while initialised");
        return abi::kGenericError;
    }
    abi::Result result = abi::kUnsupported;
    // Just kUnsupported leads on to the next version. Success or another error ends the loop and
    // is returned, and an empty list gives kUnsupported without calling the plugin.
    for (const std::uint32_t version : options_.offeredVersions) {
        result = tryInit(version);
        if (result != abi::kUnsupported) {
            break;
        }
    }
    return result;
}

abi::Result GameHost::tryInit(std::uint32_t version) {
    // Copies made for this one try, since they are overwritten below; options_ must stay intact
    // for the next version and for a later init.
    std::string gameName = options_.gameName;
    std::string gameId = options_.gameId;
    auto params = std::make_unique<abi::TelemetryInitParams>();
    params->common = {gameName.c_str(), gameId.c_str(), options_.gameVersion, 0, &GameHost::Log};
    params->registerForEvent = &GameHost::RegisterForEvent;
    params->unregisterFromEvent = &GameHost::UnregisterFromEvent;
    params->registerForChannel = &GameHost::RegisterForChannel;
    params->unregisterFromChannel = &GameHost::UnregisterFromChannel;

    // Set before the plugin runs, because RegisterForEvent, called from within init, uses it to
    // tell which events this version has.
    version_ = version;
    abi::Result result = abi::kGenericError;
    {
        CallScope scope(*this, Context::Init);
        result = plugin_.init(version, params.get());
    }
    // The record and its texts are gone for the plugin now: a kept pointer reads garbage.
    std::memset(static_cast<void*>(params.get()), kPoison, sizeof *params);
    std::memset(gameName.data(), kPoison, gameName.size());
    std::memset(gameId.data(), kPoison, gameId.size());
    versionTries_.push_back({version, result});

    if (result == abi::kOk) {
        initialized_ = true;
        // A freshly initialised plugin counts as told "paused". If paused_ is already false, the
        // next frame() sees the difference and fires the started event first.
        announcedPaused_ = true;
        firstFrame_ = true;
    } else {
        // A failed init gets no shutdown: whatever it left registered stays the game's to drop.
        leftOver_ = events_.size() + channels_.size();
        events_.clear();
        channels_.clear();
    }
    return result;
}

void GameHost::shutdown() {
    // Makes a second call harmless, such as the destructor's after an explicit shutdown, and
    // leaves leftOver_ as the first call set it.
    if (!initialized_) {
        return;
    }
    {
        CallScope scope(*this, Context::Shutdown);
        plugin_.shutdown();
    }
    // Counted after the plugin's own shutdown, in which it may still unregister events. Channels
    // cannot be unregistered there, so those it still holds at that point are in the count.
    leftOver_ = events_.size() + channels_.size();
    events_.clear();
    channels_.clear();
    initialized_ = false;
}

void GameHost::frame() {
    if (!initialized_) {
        return;
    }
    // Compares states, not calls: a pause set and lifted again between two frames is not
    // announced.
    if (paused_ != announcedPaused_) {
        announcedPaused_ = paused_;
        fireEvent(paused_ ? abi::kEventPaused : abi::kEventStarted, nullptr);
    }
    // Simulated time moves by a fixed step, whatever real time passed: after three frames it
    // stands at 50001. It is not reset by a new init; the restart flag on the first frame marks
    // that instead.
    simulationMicroseconds_ += kFrameMicroseconds;
    const abi::FrameStart start{firstFrame_ ? abi::kFrameTimerRestart : 0U, 0,
                                simulationMicroseconds_, simulationMicroseconds_,
                                simulationMicroseconds_};
    firstFrame_ = false;
    fireEvent(abi::kEventFrameStart, &start);
    if (!announcedPaused_) {
        deliverChannels();
    }
    fireEvent(abi::kEventFrameEnd, nullptr);
}

// Frames follow a fixed schedule: next grows by the interval and not from the time a frame ended,
// so after a slow frame the following ones run without sleeping until they have caught up. With
// 100 ms and an interval of 20 ms, frames start at 0, 20, 40, 60 and 80. A duration of zero plays
// none. The interval must be above zero, or next never reaches the end.
void GameHost::runFrames(std::chrono::milliseconds duration, std::chrono::milliseconds interval) {
    const auto end = std::chrono::steady_clock::now() + duration;
    auto next = std::chrono::steady_clock::now();
    while (next < end) {
        frame();
        next += interval;
        std::this_thread::sleep_until(next);
    }
}

void GameHost::fireEvent(abi::EventId event, const void* info) {
    const auto found = events_.find(event);
    if (found == events_.end()) {
        return;
    }
    const EventRegistration registration = found->second;  // the callback may unregister it
    CallScope scope(*this, Context::Event, event);
    registration.callback(event, info, registration.context);
}

// Builds the value in the type the plugin registered, which RegisterForChannel has already checked
// against the table. Speed and limit are held as float and widened for a double; a channel without
// a source here gives zero.
abi::Value GameHost::currentValue(const ChannelRegistration& channel) const {
    abi::Value value{};
    value.type = channel.type;
    if (channel.name == abi::kChannelGameTime) {
        if (channel.type == abi::kTypeU64) {
            value.u64 = clock_;
        } else {
            value.u32 = clock_;
        }
        return value;
    }
    const float source = channel.name == abi::kChannelTruckSpeed   ? speed_
                         : channel.name == abi::kChannelSpeedLimit ? limit_
                                                                   : 0.0F;
    if (channel.type == abi::kTypeDouble) {
        value.f64 = source;
    } else if (channel.type == abi::kTypeFloat) {
        value.f32 = source;
    }
    return value;
}

void GameHost::deliverChannels() {
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        // The reference stays valid through the callback because registering and unregistering
        // channels are both refused in Context::Channel, so the vector cannot change under this
        // loop.
        ChannelRegistration& channel = channels_[i];
        const abi::Value value = currentValue(channel);
        // Compares bytes, not numbers: 0.0 and -0.0 count as a change, while a repeated NaN does
        // not. The first value after registration goes out in either case.
        const bool changed = !channel.delivered || std::memcmp(&value, &channel.last, sizeof value);
        if (!(channel.flags & abi::kChannelEachFrame) && !changed) {
            continue;
        }
        channel.delivered = true;
        channel.last = value;
        CallScope scope(*this, Context::Channel);
        channel.callback(channel.name.c_str(), channel.index, &value, channel.context);
    }
}

// Both checks run, so one call can leave two violations. The callers that return a result answer
// kNotNow on false.
bool GameHost::callAllowed(const char* what) {
    bool allowed = true;
    if (std::this_thread::get_id() != gameThread_) {
        violation(std::string(what) + " called off the game's thread");
        allowed = false;
    }
    if (context_ == Context::None) {
        violation(std::string(what) + " called outside a call from the game");
        allowed = false;
    }
    return allowed;
}

void GameHost::violation(std::string text) {
    std::lock_guard lock(mutex_);
    violations_.push_back(std::move(text));
}

void GameHost::Log(abi::LogType type, const char* text) {
    GameHost& host = *Active();
    // The result is ignored on purpose: a line logged at a wrong time is still kept, next to the
    // violation.
    host.callAllowed("log");
    LogLine line;
    line.type = type;
    line.text = text == nullptr ? "" : text;
    line.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - host.start_).count();
    // Reported before the lock below is taken, since violation() locks the same non-recursive
    // mutex.
    if (text == nullptr) {
        host.violation("log called with no text");
    }
    {
        std::lock_guard lock(host.mutex_);
        host.log_.push_back(line);
    }
    // Called without the lock, so the handler may itself use logLines() or violations(). It runs
    // on the thread that logged.
    if (host.onLog_) {
        host.onLog_(line);
    }
}

abi::Result GameHost::RegisterForEvent(abi::EventId event, abi::EventCallback callback,
                                       void* context) {
    GameHost& host = *Active();
    if (!host.callAllowed("register_for_event")) {
        return abi::kNotNow;
    }
    // An event callback may register other events, but not the one it is handling.
    if (host.context_ == Context::Channel || host.context_ == Context::Shutdown ||
        (host.context_ == Context::Event && host.currentEvent_ == event)) {
        host.violation("register_for_event(" + std::to_string(event) + ") at a forbidden time");
        return abi::kNotNow;
    }
    // The upper bound for event ids under the negotiated version; the check below relies on later
    // events having higher ids.
    const abi::EventId newest =
        host.version_ >= abi::kTelemetryVersion101 ? abi::kEventGameplay : abi::kEventConfiguration;
    if (event == abi::kEventInvalid || event > newest || callback == nullptr) {
        return abi::kInvalidParameter;
    }
    if (host.events_.count(event) != 0) {
        return abi::kAlreadyRegistered;
    }
    if (host.options_.failingEvents.count(event) != 0) {
        return abi::kGenericError;
    }
    host.events_[event] = {callback, context};
    return abi::kOk;
}

abi::Result GameHost::UnregisterFromEvent(abi::EventId event) {
    GameHost& host = *Active();
    if (!host.callAllowed("unregister_from_event")) {
        return abi::kNotNow;
    }
    if (host.context_ == Context::Channel) {
        host.violation("unregister_from_event in a channel callback");
        return abi::kNotNow;
    }
    // Fine even for the event being delivered, as fireEvent works on its own copy.
    return host.events_.erase(event) == 1 ? abi::kOk : abi::kNotFound;
}

abi::Result GameHost::RegisterForChannel(const char* name, std::uint32_t index, abi::ValueType type,
                                         abi::ChannelFlags flags, abi::ChannelCallback callback,
                                         void* context) {
    GameHost& host = *Active();
    if (!host.callAllowed("register_for_channel")) {
        return abi::kNotNow;
    }
    if (host.context_ != Context::Init && host.context_ != Context::Event) {
        host.violation("register_for_channel outside init and event callbacks");
        return abi::kNotNow;
    }
    if (name == nullptr || callback == nullptr ||
        (flags & ~(abi::kChannelEachFrame | abi::kChannelNoValue)) != 0) {
        return abi::kInvalidParameter;
    }
    const std::string channelName = name;
    const KnownChannel* known = FindKnown(channelName);
    // A channel set as missing answers just like an unknown name, before index and type are looked
    // at.
    if (known == nullptr || host.options_.missingChannels.count(channelName) != 0) {
        return abi::kNotFound;
    }
    if (index != abi::kNilIndex) {
        return abi::kInvalidParameter;  // none of the known channels is an array
    }
    if (type != known->type && type != known->alsoAs) {
        return abi::kUnsupportedType;
    }
    // Name, index and type together identify a registration, so game.time may be registered once
    // as u32 and once as u64, and both are delivered.
    for (const auto& channel : host.channels_) {
        if (channel.name == channelName && channel.index == index && channel.type == type) {
            return abi::kAlreadyRegistered;
        }
    }
    ChannelRegistration registration;
    registration.name = channelName;
    registration.index = index;
    registration.type = type;
    registration.flags = flags;
    registration.callback = callback;
    registration.context = context;
    host.channels_.push_back(registration);
    return abi::kOk;
}

abi::Result GameHost::UnregisterFromChannel(const char* name, std::uint32_t index,
                                            abi::ValueType type) {
    GameHost& host = *Active();
    if (!host.callAllowed("unregister_from_channel")) {
        return abi::kNotNow;
    }
    // Unlike events, channels cannot be unregistered during the plugin's shutdown.
    if (host.context_ != Context::Init && host.context_ != Context::Event) {
        host.violation("unregister_from_channel outside init and event callbacks");
        return abi::kNotNow;
    }
    if (name == nullptr) {
        return abi::kInvalidParameter;
    }
    for (auto it = host.channels_.begin(); it != host.channels_.end(); ++it) {
        if (it->name == name && it->index == index && it->type == type) {
            host.channels_.erase(it);
            return abi::kOk;
        }
    }
    return abi::kNotFound;
}

std::vector<LogLine> GameHost::logLines() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<std::string> GameHost::violations() const {
    std::lock_guard lock(mutex_);
    return violations_;
}

// Reads events_ without a lock, so call it on the thread that runs the host.
std::set<abi::EventId> GameHost::registeredEvents() const {
    std::set<abi::EventId> ids;
    for (const auto& [id, registration] : events_) {
        ids.insert(id);
    }
    return ids;
}

// In order of registration; a channel registered in two types appears twice. Takes no lock either.
std::vector<std::string> GameHost::registeredChannels() const {
    std::vector<std::string> names;
    for (const auto& channel : channels_) {
        names.push_back(channel.name);
    }
    return names;
}

}  // namespace drovana::gamehost
