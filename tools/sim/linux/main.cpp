// drovana-sim: the game's side of the game link, for tests, demos and players without the game.

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "SimProgram.h"
#include "SimWindow.h"
#include "platform/linux/UniqueFd.h"

namespace {

using drovana::UniqueFd;
using drovana::sim::SimScript;

// Stops after the options, while kUsageEnd opens in mid-sentence, so whatever ParseSimOptions puts
// between the two has to lead from one into the other.
constexpr std::string_view kUsageStart =
    "Usage: drovana-sim [options]\n"
    "Creates the game link's objects (/SCSTelemetryExample, /SCSTelemetryLogInput,\n"
    "/SCSMemoryComplete, /SCSMemoryReady), takes every line handed to the game and prints it,\n"
    "and runs commands from a script file or standard input. Every object it created is removed\n"
    "when it ends, also on Ctrl-C or SIGTERM.\n"
    "\n"
    "Options:\n"
    "  --script FILE   read the commands from FILE instead of standard input\n"
    "  --stay          keep running at the end of the input until stopped by a signal\n"
    "                  (without it the end of the input ends the simulator, as quit does)\n"
    "  --replace       take over objects left behind by a crashed run\n";
constexpr std::string_view kUsageEnd =
    "\"[SECONDS] echo: TEXT\", and \"[SECONDS] stopped\" once the objects are removed.\n"
    "SECONDS count from the start. Errors go to standard error.\n"
    "\n";

// SIGINT, SIGTERM and SIGHUP become a readable pipe, so that waits and reads can end on them.
class StopSignals {
public:
    // Blocked signals stay pending until watch() collects them with sigtimedwait. A new thread
    // inherits the mask of its creator, so main has to build this object before it starts the
    // simulator; a thread with the signals unblocked could still let them end the process.
    StopSignals() {
        sigemptyset(&signals_);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            sigaddset(&signals_, signal);
        }
        pthread_sigmask(SIG_BLOCK, &signals_, nullptr);  // before any thread starts
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
            read_.reset(ends[0]);
            write_.reset(ends[1]);
        }
        // Started last, because watch() uses the signal set and the write end of the pipe.
        thread_ = std::thread([this] { watch(); });
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    // The thread sees done_ only when its current sigtimedwait returns, so the join can take about
    // 100 ms. The pipe ends close after it, with the members.
    ~StopSignals() {
        done_ = true;
        thread_.join();
    }

    int fd() const { return read_.get(); }
    // The byte is never read back, so one request leaves the pipe readable for good and later
    // polls on it return at once. The result can be ignored: a write that fails because the pipe
    // is full finds it readable already.
    void requestStop() { [[maybe_unused]] auto ignored = ::write(write_.get(), "x", 1); }

    // Waits up to `timeout`; false when a stop came first.
    bool wait(std::chrono::duration<double> timeout) {
        // The time left is worked out afresh on each turn, so an interrupted poll does not change
        // the total. Slices of at most 1000 ms keep long waits within poll's int: 2.5 s becomes
        // about 1000, 1000 and 500 ms, then a poll of 0. Even a zero timeout polls once, so a stop
        // already requested still gives false.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd stop{fd(), POLLIN, 0};
            const int ready = ::poll(
                &stop, 1,
                static_cast<int>(std::max<long long>(0, std::min<long long>(left.count(), 1000))));
            if (ready > 0) {
                return false;
            }
            if (left.count() <= 0) {
                return true;
            }
        }
    }

private:
    void watch() {
        const timespec step{0, 100'000'000};
        while (!done_) {
            if (sigtimedwait(&signals_, nullptr, &step) > 0) {
                requestStop();
            }
        }
    }

    sigset_t signals_{};
    UniqueFd read_;
    UniqueFd write_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Reads the input line by line until its end, a quit, or a stop signal. 0, or 2 after a bad
// command in a script file.
int RunInput(int input, bool isScript, SimScript& script, StopSignals& stop) {
    // Holds bytes that do not yet form a whole line. If one read gives "ab" and the next "c\nd",
    // the line "abc" runs and "d" stays for the following read.
    std::string pending;
    int lineNumber = 0;
    char chunk[4096];
    for (;;) {
        for (auto newline = pending.find('\n'); newline != std::string::npos;
             newline = pending.find('\n')) {
            const std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            if (const auto end = drovana::sim::RunInputLine(script, line, ++lineNumber, isScript)) {
                return *end;
            }
        }
        pollfd fds[2] = {{input, POLLIN, 0}, {stop.fd(), POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return 0;
        }
        // A stop wins when both are ready. With no time limit on poll and a quiet stop pipe, the
        // input must have data, its end or an error to report, so read can follow without a look
        // at fds[0].
        if (fds[1].revents != 0) {
            return 0;
        }
        const ssize_t got = ::read(input, chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Read errors other than EINTR count as the end too. Leftover text goes round the loop
        // once more as a line, and the next end of input finds pending empty. Only this path gives
        // -1, which main needs to tell it from a quit or a stop.
        if (got <= 0) {
            if (pending.empty()) {
                return -1;  // end of input
            }
            pending += '\n';  // a last line without its newline
            continue;
        }
        pending.append(chunk, static_cast<std::size_t>(got));
    }
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    const auto options =
        drovana::sim::ParseSimOptions(argc, argv, kUsageStart, kUsageEnd, exitCode);
    if (!options) {
        return exitCode;
    }
    UniqueFd script;
    if (!options->scriptPath.empty()) {
        script.reset(::open(options->scriptPath.c_str(), O_RDONLY | O_CLOEXEC));
        if (!script) {
            std::fprintf(stderr, "drovana-sim: cannot read %s: %s\n", options->scriptPath.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }

    // A reader that goes away must not end the simulator before it has removed its objects.
    ::signal(SIGPIPE, SIG_IGN);
    drovana::sim::StampedOutput output;
    StopSignals stop;
    {
        // The inner scope destroys the runner and then the simulator before "stopped" is printed.
        // The hooks hold references to stop and output, which are declared outside and so outlive
        // them.
        const auto simulator = drovana::sim::StartPrintingSimulator(options->replace, output);
        if (!simulator) {
            return 1;
        }
        SimScript runner(simulator->controls(),
                         drovana::sim::ScriptHooks{
                             [&stop](std::chrono::duration<double> d) { return stop.wait(d); },
                             [&output](std::string_view text) { output.print(text); },
                             [](std::string_view title, std::string& windowError) {
                                 return std::unique_ptr<drovana::sim::SimWindowControls>(
                                     drovana::sim::SimWindow::Open(title, {}, windowError));
                             }});
        if (!drovana::sim::RunStartCommands(runner, options->startCommands)) {
            exitCode = 2;
        } else {
            const int input = script ? script.get() : STDIN_FILENO;
            const int result = RunInput(input, static_cast<bool>(script), runner, stop);
            // Only the end of the input (-1) lets --stay hold the simulator open; 0 and 2 go
            // straight on. A stop signal cuts this wait short, and -1 becomes exit code 0.
            if (result < 0 && options->stay) {
                stop.wait(std::chrono::hours(24 * 365));
            }
            exitCode = std::max(result, 0);
        }
    }
    output.print("stopped");
    return exitCode;
}
