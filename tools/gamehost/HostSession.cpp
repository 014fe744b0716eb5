/*
 * Turns the command line into options and plays one plugin session: load the library, make a
 * GameHost on its entry points, init, run frames or a script, shut down and unload. run() drives
 * this and returns the exit status. Script lines are read by a LineSource on its own thread, while
 * commands and frames stay on the thread that called run(), as GameHost demands of its calls.
 * Output goes through print(), and failed_ remembers a failed init or a rule breach until the end.
 * load() must succeed before initPlugin(), which uses host_.
 */
#include "HostSession.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <mutex>
#include <thread>

namespace drovana::gamehost {
namespace {

constexpr std::string_view kUsage =
    "Usage: drovana-game-host [OPTIONS] PLUGIN\n"
    "Loads a game telemetry plugin (.so or .dll) as the game does and plays the game's side:\n"
    "API versions offered newest first, events, the channels game.time, truck.speed and\n"
    "truck.navigation.speed.limit, frames. Prints every init try, every line the plugin logs\n"
    "(\"[SECONDS] log TYPE: TEXT\") and every breach of the interface's rules\n"
    "(\"[SECONDS] violation: ...\").\n"
    "\n"
    "Options:\n"
    "  --clock MINUTES     game.time (default 0)\n"
    "  --speed KMH         truck.speed, negative when reversing (default 0)\n"
    "  --limit KMH         truck.navigation.speed.limit (default 0)\n"
    "  --started           driving (telemetry not paused) from the first frame\n"
    "  --seconds S         how long to play frames without a script (default 2)\n"
    "  --frame-ms MS       time between frames (default 20)\n"
    "  --missing CHANNEL   the game lacks this channel (repeatable)\n"
    "  --offer LIST        API versions offered, newest first (default 1.2,1.1,1.0)\n"
    "  --game eut2|ats     the game's id (default eut2)\n"
    "  --script FILE       commands from FILE ('-': standard input) instead of --seconds\n"
    "  --live              frames go on while the next command is awaited\n"
    "  --window TITLE      shows a window with this title, in front, as the game's\n"
    "  --help              this text\n"
    "\n"
    "Commands, one a line ('#' starts a comment):\n"
    "  start | pause       telemetry started (driving) or paused, told at the next frame\n"
    "  clock MINUTES | speed KMH | limit KMH\n"
    "  run SECONDS         frames for that long\n"
    "  frames N            N frames at once\n"
    "  idle MS             no frames for that long\n"
    "  reinit              shutdown and init again\n"
    "  reload              shutdown, unload, load and init again\n"
    "  quit\n"
    "\n"
    "Exit status: 0; 1 when init failed or a rule was broken; 2 for a bad option or a file that\n"
    "did not load.\n";

// A text without a dot gives nullopt. Both numbers must fit 16 bits, since a version holds the
// major number in its upper half and the minor in its lower, as VersionText unpacks it: a minor of
// 65536 would spill into the major.
std::optional<std::uint32_t> ParseVersion(std::string_view text) {
    const auto dot = text.find('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    const auto major = sim::ParseNumber<std::uint32_t>(text.substr(0, dot));
    const auto minor = sim::ParseNumber<std::uint32_t>(text.substr(dot + 1));
    if (!major || !minor || *major > 0xFFFF || *minor > 0xFFFF) {
        return std::nullopt;
    }
    return abi::MakeVersion(*major, *minor);
}

std::optional<std::vector<std::uint32_t>> ParseVersions(std::string_view text) {
    std::vector<std::uint32_t> versions;
    while (!text.empty()) {
        const auto comma = text.find(',');
        const auto version = ParseVersion(text.substr(0, comma));
        if (!version) {
            return std::nullopt;
        }
        versions.push_back(*version);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return versions;
}

std::string VersionText(std::uint32_t version) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%02u", version >> 16U, version & 0xFFFFU);
    return text;
}

std::string_view LogTypeName(abi::LogType type) {
    switch (type) {
        case abi::kLogMessage:
            return "message";
        case abi::kLogWarning:
            return "warning";
        case abi::kLogError:
            return "error";
        default:
            return "unknown";
    }
}

// 90 km/h gives 25 m/s; the sign is kept, so a negative speed still means reversing.
float KmhToMs(double kmh) {
    return static_cast<float>(kmh / 3.6);
}

// Lines of a stream, read on a thread of their own so that frames can go on meanwhile.
class LineSource {
public:
    explicit LineSource(std::istream& in) : reader_([this, &in] { read(in); }) {}
    LineSource(const LineSource&) = delete;
    LineSource& operator=(const LineSource&) = delete;
    ~LineSource() { reader_.detach(); }  // a read from a terminal cannot be interrupted

    // The next line; nullopt at the end of input, or (with a timeout) when none came in time.
    std::optional<std::string> next(std::optional<std::chrono::milliseconds> timeout, bool& ended) {
        std::unique_lock lock(mutex_);
        // Lines still queued count as ready even after the end of input, so they are handed out
        // first. As a predicate it also covers spurious wake-ups.
        const auto ready = [&] { return !lines_.empty() || ended_; };
        if (timeout) {
            changed_.wait_for(lock, *timeout, ready);
        } else {
            changed_.wait(lock, ready);
        }
        // True only when the queue is empty too, so the last line comes back with `ended` false
        // and the call after it reports the end. nullopt with `ended` false means that the timeout
        // ran out.
        ended = lines_.empty() && ended_;
        if (lines_.empty()) {
            return std::nullopt;
        }
        std::string line = std::move(lines_.front());
        lines_.pop_front();
        return line;
    }

private:
    void read(std::istream& in) {
        std::string line;
        // Reads outside the lock, so next() can time out while getline blocks; the lock is held
        // just to add the line.
        while (std::getline(in, line)) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
            changed_.notify_all();
        }
        std::lock_guard lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> lines_;
    bool ended_ = false;
    // Declared last because members are initialised in this order: the thread starts in the
    // constructor and may use the mutex, the queue and ended_ at once.
    std::thread reader_;
};

}  // namespace

// nullopt means stop now with exitCode: 0 after --help, 2 after an error. Repeating an option that
// takes a value replaces the earlier value, except for --missing, which collects them.
std::optional<SessionOptions> ParseSessionOptions(int argc, char** argv, int& exitCode) {
    SessionOptions options;
    exitCode = 2;
    const auto fail = [&](const std::string& reason) -> std::optional<SessionOptions> {
        std::fprintf(stderr, "drovana-game-host: %s (--help lists the options)\n", reason.c_str());
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help") {
            std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
            exitCode = 0;
            return std::nullopt;
        }
        if (option == "--started") {
            options.started = true;
            continue;
        }
        if (option == "--live") {
            options.live = true;
            continue;
        }
        if (option.size() < 2 || option.substr(0, 2) != "--") {
            if (!options.pluginPath.empty()) {
                return fail("more than one plugin: " + std::string(option));
            }
            options.pluginPath = option;
            continue;
        }
        if (i + 1 >= argc) {
            return fail(std::string(option) + " needs a value");
        }
        // The next argument is taken as the value whatever it looks like, which lets "--speed -10"
        // pass a negative number. The index moves on so that the loop does not read it again as an
        // option.
        const std::string_view value = argv[++i];
        // Some branches store a default even when parsing failed; the check after the chain then
        // drops the options, so that default is not used.
        bool valid = true;
        if (option == "--clock") {
            const auto clock = sim::ParseNumber<std::uint32_t>(value);
            valid = clock.has_value();
            options.clock = clock.value_or(0);
        } else if (option == "--speed" || option == "--limit") {
            const auto kmh = sim::ParseNumber<double>(value);
            valid = kmh.has_value();
            (option == "--speed" ? options.speedKmh : options.limitKmh) = kmh.value_or(0.0);
        } else if (option == "--seconds") {
            const auto seconds = sim::ParseNumber<double>(value);
            valid = seconds && *seconds >= 0.0 && *seconds <= 86400.0;
            options.seconds = seconds.value_or(0.0);
        } else if (option == "--frame-ms") {
            const auto ms = sim::ParseNumber<std::uint32_t>(value);
            valid = ms && *ms >= 1 && *ms <= 10000;
            options.frameInterval = std::chrono::milliseconds(ms.value_or(20));
        } else if (option == "--missing") {
            options.host.missingChannels.insert(std::string(value));
        } else if (option == "--offer") {
            const auto versions = ParseVersions(value);
            valid = versions && !versions->empty();
            options.host.offeredVersions = versions.value_or(std::vector<std::uint32_t>{});
        } else if (option == "--game") {
            valid = value == "eut2" || value == "ats";
            options.host.gameId = value;
            options.host.gameName =
                value == "ats" ? "American Truck Simulator" : "Euro Truck Simulator 2";
        } else if (option == "--window") {
            valid = !value.empty();
            options.windowTitle = value;
        } else if (option == "--script") {
            options.scriptPath = value;
        } else {
            return fail("unknown option " + std::string(option));
        }
        if (!valid) {
            return fail("bad value for " + std::string(option) + ": " + std::string(value));
        }
    }
    if (options.pluginPath.empty()) {
        return fail("no plugin given");
    }
    exitCode = 0;
    return options;
}

HostSession::HostSession(SessionOptions options) : options_(std::move(options)) {}

// Also used by reload, so the new host starts again from the command-line settings: a speed or
// clock set by earlier commands is gone. The log handler keeps `this`, so the session must stay at
// its address while host_ lives.
bool HostSession::load() {
    std::string error;
    library_ = PluginLibrary::Load(options_.pluginPath, error);
    if (!library_) {
        print("<ERROR> " + error);
        return false;
    }
    print("loaded " + options_.pluginPath);
    host_ = std::make_unique<GameHost>(
        library_->entryPoints(), options_.host, [this](const LogLine& line) {
            print("log " + std::string(LogTypeName(line.type)) + ": " + sim::Printable(line.text));
        });
    host_->setClock(options_.clock);
    host_->setSpeed(KmhToMs(options_.speedKmh));
    host_->setLimit(KmhToMs(options_.limitKmh));
    host_->setPaused(!options_.started);
    return true;
}

// Shutdown can add violations, so they are shown before the host goes. The host is dropped before
// the library because it holds the library's entry points. An empty host_ is allowed, so run() can
// call this after a failed reload.
void HostSession::unload() {
    if (host_) {
        host_->shutdown();
        showViolations();
        print("shut down");
    }
    host_.reset();
    library_.reset();
}

bool HostSession::initPlugin() {
    // The host keeps the tries of earlier inits; starting from the old count prints just the new
    // ones. After a first init with two tries, a reinit begins at index 2.
    const std::size_t before = host_->versionTries().size();
    const abi::Result result = host_->init();
    const auto& tries = host_->versionTries();
    for (std::size_t i = before; i < tries.size(); ++i) {
        print("init(" + VersionText(tries[i].version) + ") -> " + std::to_string(tries[i].result));
    }
    showViolations();
    if (result != abi::kOk) {
        failed_ = true;
        return false;
    }
    return true;
}

void HostSession::showViolations() {
    const auto violations = host_->violations();
    for (; violationsShown_ < violations.size(); ++violationsShown_) {
        print("violation: " + violations[violationsShown_]);
        // Nothing here clears failed_ again, so one breach makes the exit status 1 even when the
        // rest goes well.
        failed_ = true;
    }
}

// False ends the script, true goes on to the next line. A line without a command gives true, and
// so does a bad command, which is printed but does not set failed_.
bool HostSession::execute(std::string_view line) {
    const auto command = sim::SplitCommandLine(line);
    if (!command) {
        return true;
    }
    const auto name = command->command;
    const auto argument = command->argument;
    const auto number = sim::ParseNumber<double>(argument);
    const auto bad = [&] {
        print("bad command: " + std::string(line));
        return true;
    };
    if (name == "quit") {
        return false;
    } else if (name == "start" || name == "pause") {
        host_->setPaused(name == "pause");
    } else if (name == "clock") {
        const auto clock = sim::ParseNumber<std::uint32_t>(argument);
        if (!clock) {
            return bad();
        }
        host_->setClock(*clock);
    } else if (name == "speed" || name == "limit") {
        if (!number) {
            return bad();
        }
        if (name == "speed") {
            host_->setSpeed(KmhToMs(*number));
        } else {
            host_->setLimit(KmhToMs(*number));
        }
    } else if (name == "run") {
        if (!number || *number < 0.0 || *number > 86400.0) {
            return bad();
        }
        // Whole milliseconds, with the rest cut off: 0.25 seconds give 250. The limit of 86400
        // above keeps the product at 86,400,000 at most.
        host_->runFrames(std::chrono::milliseconds(static_cast<long long>(*number * 1000.0)),
                         options_.frameInterval);
    } else if (name == "frames") {
        const auto count = sim::ParseNumber<std::uint32_t>(argument);
        if (!count) {
            return bad();
        }
        for (std::uint32_t i = 0; i < *count; ++i) {
            host_->frame();
        }
    } else if (name == "idle") {
        const auto ms = sim::ParseNumber<std::uint32_t>(argument);
        if (!ms) {
            return bad();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(*ms));
    } else if (name == "reinit") {
        // The same host and library stay in use, unlike with reload. initPlugin() also shows the
        // violations of this shutdown, so returning here skips none; a failed init ends the
        // script.
        host_->shutdown();
        return initPlugin();
    } else if (name == "reload") {
        unload();
        return load() && initPlugin();
    } else {
        return bad();
    }
    showViolations();
    return true;
}

int HostSession::run() {
    if (!load()) {
        return 2;
    }
    if (initPlugin()) {
        if (options_.scriptPath.empty()) {
            host_->runFrames(
                std::chrono::milliseconds(static_cast<long long>(options_.seconds * 1000.0)),
                options_.frameInterval);
        } else {
            std::ifstream file;
            if (options_.scriptPath != "-") {
                file.open(options_.scriptPath);
                if (!file) {
                    print("cannot read " + options_.scriptPath);
                    unload();
                    return 2;
                }
            }
            LineSource source(options_.scriptPath == "-" ? std::cin : file);
            bool ended = false;
            while (!ended) {
                const auto timeout =
                    options_.live ? std::optional<std::chrono::milliseconds>(options_.frameInterval)
                                  : std::nullopt;
                // In live mode the wait lasts one frame interval, and a wait that brings no line
                // plays one frame; lines already queued are executed without waiting. Otherwise
                // the wait has no limit, and frames come from commands alone.
                const auto line = source.next(timeout, ended);
                if (line) {
                    if (!execute(*line) || !host_) {
                        break;
                    }
                } else if (options_.live && !ended) {
                    host_->frame();
                }
            }
        }
    }
    // Reached after a failed init as well, so the library is still released. Violations found
    // during this shutdown count too, which is why failed_ is read afterwards.
    unload();
    return failed_ ? 1 : 0;
}

}  // namespace drovana::gamehost
