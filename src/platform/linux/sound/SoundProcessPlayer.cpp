#include "platform/linux/sound/SoundProcessPlayer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/linux/UniqueFd.h"
#include "platform/linux/sound/SoundHelperProtocol.h"

extern char** environ;

namespace drovana {
namespace {

using Clock = std::chrono::steady_clock;
namespace protocol = sound_helper;

// Once a helper has found no usable audio device, the later ones go straight to SDL's dummy
// driver: no probing of the devices (and their complaints on stderr) at every sound.
const std::string kDummyDriver = "SDL_AUDIODRIVER=dummy";

// What the helper reads on its standard input: the file's bytes in memory of their own (the
// program never waits for the helper to take them), or nothing for the default tone.
UniqueFd SoundInput(const std::optional<std::string>& wav) {
    if (!wav) {
        return UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    }
    UniqueFd memory(::memfd_create(protocol::kProgramName, MFD_CLOEXEC));
    if (!memory || !WriteAll(memory.get(), *wav) || ::lseek(memory.get(), 0, SEEK_SET) != 0) {
        return {};
    }
    return memory;
}

// How the helper is started: `input` as its standard input, `status` as descriptor 3, every
// other descriptor of the program closed (the instance guard's socket above all), signals at
// their defaults and none blocked.
class SpawnPlan {
public:
    SpawnPlan(int input, int status) {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawn_file_actions_adddup2(&actions_, input, STDIN_FILENO);
        ::posix_spawn_file_actions_adddup2(&actions_, status, protocol::kStatusFd);
        ::posix_spawn_file_actions_addclosefrom_np(&actions_, protocol::kStatusFd + 1);
        ::posix_spawnattr_init(&attributes_);
        sigset_t none;
        sigset_t all;
        ::sigemptyset(&none);
        ::sigfillset(&all);
        ::posix_spawnattr_setsigmask(&attributes_, &none);
        ::posix_spawnattr_setsigdefault(&attributes_, &all);
        ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    SpawnPlan(const SpawnPlan&) = delete;
    SpawnPlan& operator=(const SpawnPlan&) = delete;
    ~SpawnPlan() {
        ::posix_spawnattr_destroy(&attributes_);
        ::posix_spawn_file_actions_destroy(&actions_);
    }

    // Starts the process with this program's environment, `replaced` (NAME=value) put in place
    // of its variable when given; 0 or the error number.
    int spawn(const std::vector<std::string>& arguments, const std::string& replaced,
              pid_t& pid) const {
        std::vector<char*> argv = Pointers(arguments);
        std::vector<char*> environment;
        const std::string_view name = std::string_view(replaced).substr(0, replaced.find('=') + 1);
        for (char** variable = environ; *variable != nullptr; ++variable) {
            if (replaced.empty() || !std::string_view(*variable).starts_with(name)) {
                environment.push_back(*variable);
            }
        }
        if (!replaced.empty()) {
            environment.push_back(const_cast<char*>(replaced.c_str()));
        }
        environment.push_back(nullptr);
        return ::posix_spawn(&pid, arguments.front().c_str(), &actions_, &attributes_, argv.data(),
                             environment.data());
    }

private:
    static std::vector<char*> Pointers(const std::vector<std::string>& texts) {
        std::vector<char*> pointers;
        for (const std::string& text : texts) {
            pointers.push_back(const_cast<char*>(text.c_str()));
        }
        pointers.push_back(nullptr);
        return pointers;
    }

    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

// The length the helper reports, in whole milliseconds.
std::optional<std::chrono::milliseconds> ParseLength(std::string_view line) {
    std::int64_t milliseconds = -1;
    const auto parsed = std::from_chars(line.data(), line.data() + line.size(), milliseconds);
    if (parsed.ec != std::errc() || parsed.ptr != line.data() + line.size() || milliseconds < 0) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(milliseconds);
}

}  // namespace

// One started helper and the thread that reads its report and reaps it; the thread lives as
// long as the helper does. The process is signalled only while it is not yet reaped, so its
// process id cannot have been given to another process meanwhile.
class SoundProcessPlayer::Helper {
public:
    // `requestedAt`: when the sound was asked for; the start bound counts from there.
    Helper(pid_t pid, UniqueFd status, Clock::time_point requestedAt)
        : pid_(pid), status_(std::move(status)), startedAt_(requestedAt) {
        try {
            reaper_ = std::thread([this] { watch(); });
        } catch (...) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            throw;
        }
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;
    ~Helper() { end(); }

    // Kills the helper unless it has ended, and waits until it is reaped.
    void end() {
        if (reaper_.joinable()) {
            kill();
            reaper_.join();
        }
    }

    void kill() {
        const std::lock_guard lock(mutex_);
        killLocked();
    }

    // Waits for the report, then for the end of the sound; kills the helper at either bound.
    // True when the sound ended by itself (the helper may still be closing its output).
    bool waitForEnd(const Bounds& bounds) {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_until(lock, startedAt_ + bounds.start,
                                 [this] { return length_ || reaped_; })) {
            killLocked();  // stuck before its output was open
            return false;
        }
        if (!reaped_ && !changed_.wait_until(lock, reportedAt_ + *length_ + bounds.allowance,
                                             [this] { return ended_ || reaped_; })) {
            killLocked();  // stuck playing
            return false;
        }
        return true;
    }

    std::optional<std::chrono::nanoseconds> startDelay() const {
        const std::lock_guard lock(mutex_);
        if (!length_) {
            return std::nullopt;
        }
        return reportedAt_ - startedAt_;
    }

    // Whether it played on SDL's dummy driver for want of a usable audio device.
    bool onFallback() const {
        const std::lock_guard lock(mutex_);
        return onFallback_;
    }

    // Whether its sound has been played to the end.
    bool soundEnded() const {
        const std::lock_guard lock(mutex_);
        return ended_;
    }

    // Whether it ended saying that no sound can play here.
    bool foundNoAudio() const {
        const std::lock_guard lock(mutex_);
        return reaped_ && WIFEXITED(exitStatus_) &&
               WEXITSTATUS(exitStatus_) == protocol::kExitNoAudio;
    }

private:
    void killLocked() {
        if (!reaped_) {
            ::kill(pid_, SIGKILL);
        }
    }

    void watch() {
        readReports();
        // Wait for the end without reaping, then reap under the lock that guards every signal.
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 &&
               errno == EINTR) {
        }
        const std::lock_guard lock(mutex_);
        while (::waitpid(pid_, &exitStatus_, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        changed_.notify_all();
    }

    // The length, then the end of the sound; either may not come when the helper ends first.
    void readReports() {
        const auto line = nextLine();
        if (!line) {
            return;
        }
        {
            const std::string_view report(*line);
            const auto space = report.find(' ');
            const std::lock_guard lock(mutex_);
            length_ = ParseLength(report.substr(0, space));
            onFallback_ = space != std::string_view::npos &&
                          report.substr(space + 1) == protocol::kFallbackWord;
            reportedAt_ = Clock::now();
            changed_.notify_all();
        }
        if (nextLine() == protocol::kEndedLine) {
            const std::lock_guard lock(mutex_);
            ended_ = true;
            changed_.notify_all();
        }
    }

    // The next line from the helper without its newline; nullopt at the end of the pipe.
    std::optional<std::string> nextLine() {
        constexpr std::size_t kLongestLine = 32;
        for (;;) {
            if (const auto newline = pending_.find('\n'); newline != std::string::npos) {
                std::string line = pending_.substr(0, newline);
                pending_.erase(0, newline + 1);
                return line;
            }
            char buffer[kLongestLine];
            const ssize_t got = ::read(status_.get(), buffer, sizeof(buffer));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0 || pending_.size() > kLongestLine) {
                return std::nullopt;
            }
            pending_.append(buffer, static_cast<std::size_t>(got));
        }
    }

    const pid_t pid_;
    const UniqueFd status_;  // kept open while it lives: a helper never writes into a closed pipe
    const Clock::time_point startedAt_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string pending_;  // read from the pipe, not yet a whole line; the reaper's own
    std::optional<std::chrono::milliseconds> length_;
    Clock::time_point reportedAt_;
    bool onFallback_ = false;
    bool ended_ = false;  // the sound has been played
    bool reaped_ = false;
    int exitStatus_ = 0;
    std::thread reaper_;  // last: starts once the rest is set
};

SoundProcessPlayer::SoundProcessPlayer(FileSystem& files, std::string helperPath, Bounds bounds)
    : files_(files), helperPath_(std::move(helperPath)), bounds_(bounds) {}

SoundProcessPlayer::~SoundProcessPlayer() {
    finish(helper_);
    finish(closing_);
}

std::string SoundProcessPlayer::HelperBesideProgram() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return protocol::kProgramName;  // not a path: the start fails and says so
    }
    return (program.parent_path() / protocol::kProgramName).string();
}

void SoundProcessPlayer::finish(std::unique_ptr<Helper>& helper) {
    if (!helper) {
        return;
    }
    helper->end();
    learnFrom(*helper);
    helper.reset();
}

void SoundProcessPlayer::learnFrom(const Helper& helper) {
    lastStartDelay_ = helper.startDelay();
    unavailable_ = unavailable_ || helper.foundNoAudio();  // it has said so on stderr
    dummyDriverOnly_ = dummyDriverOnly_ || helper.onFallback();
}

void SoundProcessPlayer::cutOff() {
    if (helper_ && helper_->soundEnded()) {
        // Only closing its output: it may let the last buffer play out and exit by itself.
        finish(closing_);
        learnFrom(*helper_);
        closing_ = std::move(helper_);
    } else {
        finish(helper_);
    }
}

void SoundProcessPlayer::start(const std::optional<std::string>& wav,
                               std::chrono::steady_clock::time_point requestedAt) {
    const UniqueFd input = SoundInput(wav);
    int pipe[2];
    if (!input || ::pipe2(pipe, O_CLOEXEC) != 0) {
        return;  // out of descriptors or memory: this sound stays silent
    }
    UniqueFd statusRead(pipe[0]);
    const UniqueFd statusWrite(pipe[1]);  // closed here once the helper has its copy
    pid_t pid = -1;
    const int failed = SpawnPlan(input.get(), statusWrite.get())
                           .spawn({helperPath_, protocol::kParentOption, std::to_string(::getpid()),
                                   wav ? protocol::kFileOption : protocol::kToneOption},
                                  dummyDriverOnly_ ? kDummyDriver : "", pid);
    if (failed != 0) {
        // Not through <iostream>, whose set-up the program would pay at every start.
        std::fprintf(stderr, "drovana: cannot start the sound player %s: %s; sounds stay silent\n",
                     helperPath_.c_str(), std::strerror(failed));
        unavailable_ = true;
        return;
    }
    helper_ = std::make_unique<Helper>(pid, std::move(statusRead), requestedAt);
}

void SoundProcessPlayer::play(std::string_view name, int flags) {
    const auto requestedAt = Clock::now();
    try {
        cutOff();
        if (unavailable_) {
            return;
        }
        start(files_.readFile(name), requestedAt);
        if (helper_ && (flags & kPlayAsync) == 0) {
            // Once its sound has ended the helper closes its output (SDL lets the last buffer
            // drain, some 50 ms) and exits, reaped by its thread; a stuck one is ended here.
            const bool ended = helper_->waitForEnd(bounds_);
            learnFrom(*helper_);
            if (!ended) {
                finish(helper_);
            }
        }
    } catch (const std::exception&) {
        // Out of memory or threads: nothing plays, as for any file that cannot be played.
    }
}

}  // namespace drovana
