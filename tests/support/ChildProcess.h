#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/UniqueFd.h"

namespace drovana::testing {

// Variables set (or, with an empty value, unset) on top of this process's environment.
using Environment = std::map<std::string, std::string>;

// A started program with its standard output read line by line. Ended at the end if alive:
// SIGTERM, then SIGKILL after three seconds.
class ChildProcess {
public:
    struct Options {
        bool pipeStdin = false;
        std::string stderrFile;        // empty: the test's own standard error
        std::string workingDirectory;  // empty: the test's own
    };

    ChildProcess(std::vector<std::string> argv, Environment environment = {});
    ChildProcess(std::vector<std::string> argv, Environment environment, Options options);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    // The next output line, or nullopt when none came in time or the output ended.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Reads lines until one contains `text`; that line, or nullopt.
    std::optional<std::string> waitForLine(std::string_view text,
                                           std::chrono::milliseconds timeout);
    // The output up to its end (or what came within `timeout`), an unfinished last line included.
    std::string readAll(std::chrono::milliseconds timeout);
    void writeStdin(std::string_view text);
    void closeStdin();
    void signal(int number);
    // Waits for the end; the exit status as from waitpid, or nullopt on time-out. Once reaped,
    // the same status again.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    // Whether it has not ended yet.
    bool running();

private:
    // Reads what is there within the time left; false at the end of the output or on time-out.
    bool readMore(int millisecondsLeft);

    pid_t pid_ = -1;
    std::optional<int> status_;
    UniqueFd stdout_;
    UniqueFd stdin_;
    std::string buffered_;
};

// A wait status that says "exited with 0", or what it says instead.
::testing::AssertionResult ExitedWithZero(std::optional<int> status);

struct CommandResult {
    int exitCode = -1;  // the exit status, or 128 + signal
    std::string out;
    std::string err;
};
// Runs argv[0] (a path) to its end, with standard input empty; its status and both outputs.
CommandResult RunToEnd(std::vector<std::string> argv, Environment environment = {},
                       std::chrono::milliseconds timeout = std::chrono::minutes(5));

}  // namespace drovana::testing
