/*
 * Starts a program with fork and execve, reads its standard output through a pipe and collects its
 * exit status, with time limits on the reads and waits. All reading goes through one buffer, so
 * line-wise and whole reads can follow each other without losing text. The stored status marks the
 * child as reaped; from then on its pid must not be signalled, as the system may give it to
 * another process. RunToEnd combines these steps for commands that simply run and finish.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "TempDir.h"

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace drovana::testing {
namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Never negative, because poll takes a negative time-out as "wait forever". A deadline already
    // passed gives 0, which still picks up output that is ready.
    return static_cast<int>(std::max<long long>(left, 0));
}

// Inherited entries named in the changes are dropped first, so no variable appears twice. With
// A=0, B=2 and C=3 inherited and changes A="1", B="", the result is C=3, A=1.
std::vector<std::string> MergedEnvironment(const Environment& changes) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        const std::string key(text.substr(0, text.find('=')));
        if (!changes.contains(key)) {
            merged.emplace_back(text);
        }
    }
    for (const auto& [key, value] : changes) {
        if (!value.empty()) {
            merged.push_back(key + "=" + value);
        }
    }
    return merged;
}

// The pointers lead into the given strings, which must outlive them and stay unchanged. The null
// at the end is how execve finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// A file that cannot be opened gives an empty text, not an error.
std::string WholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv, Environment environment)
    : ChildProcess(std::move(argv), std::move(environment), Options{}) {}

// Throws if a pipe or the error file cannot be opened. A program that cannot be started is only
// seen later, as exit status 127, or 126 if its working directory cannot be entered.
ChildProcess::ChildProcess(std::vector<std::string> argv, Environment environment,
                           Options options) {
    ::signal(SIGPIPE, SIG_IGN);  // writing to a child that has ended must not end the test
    int out[2];
    int in[2] = {-1, -1};
    // Close-on-exec keeps the original pipe ends out of the started program; the copies made by
    // dup2 do not carry the flag. A child that held the write end of its own input would never see
    // that input end.
    if (::pipe2(out, O_CLOEXEC) != 0 || (options.pipeStdin && ::pipe2(in, O_CLOEXEC) != 0)) {
        throw std::runtime_error("pipe failed");
    }
    UniqueFd errorFile;
    if (!options.stderrFile.empty()) {
        errorFile.reset(
            ::open(options.stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (!errorFile) {
            throw std::runtime_error("cannot open " + options.stderrFile);
        }
    }
    // Prepared before the fork, since a child forked from a process with several threads should
    // not allocate memory before execve.
    std::vector<std::string> env = MergedEnvironment(environment);
    auto argvPointers = Pointers(argv);
    auto envPointers = Pointers(env);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        if (options.pipeStdin) {
            ::dup2(in[0], STDIN_FILENO);
        }
        if (errorFile) {
            ::dup2(errorFile.get(), STDERR_FILENO);
        }
        // Entered before execve, so a relative program path is resolved from the new directory.
        // The error file was opened earlier, relative to the test's own. Failures use _exit, which
        // skips the exit handlers and stream buffers copied from the test.
        if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) {
            ::_exit(126);
        }
        ::execve(argvPointers[0], argvPointers.data(), envPointers.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // The parent's write end had to be closed first: while it is open, reading never reaches the
    // end of the output.
    stdout_.reset(out[0]);
    if (options.pipeStdin) {
        ::close(in[0]);
        stdin_.reset(in[1]);
    }
}

ChildProcess::~ChildProcess() {
    // Nothing to end without a child or once it is reaped; kill with pid -1 would reach every
    // process this one may signal.
    if (pid_ <= 0 || status_) {
        return;
    }
    // A polite end first, so that a simulator left running by a failed test removes its objects.
    ::kill(pid_, SIGTERM);
    if (!wait(std::chrono::seconds(3))) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

// One poll and one read of at most 4096 bytes, so callers loop until they have enough.
bool ChildProcess::readMore(int millisecondsLeft) {
    pollfd output{stdout_.get(), POLLIN, 0};
    if (::poll(&output, 1, millisecondsLeft) <= 0) {
        return false;
    }
    char chunk[4096];
    const ssize_t got = ::read(stdout_.get(), chunk, sizeof(chunk));
    if (got <= 0) {
        return false;
    }
    buffered_.append(chunk, static_cast<std::size_t>(got));
    return true;
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // The buffer is searched before reading, so a line already received is returned even with
        // no time left. From "a\nb" this returns "a" and keeps "b" for later.
        const auto newline = buffered_.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffered_.substr(0, newline);
            buffered_.erase(0, newline + 1);
            return line;
        }
        if (!readMore(MillisecondsLeft(deadline))) {
            return std::nullopt;
        }
    }
}

std::optional<std::string> ChildProcess::waitForLine(std::string_view text,
                                                     std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // All lines share one deadline. Lines passed over are gone for later calls.
    while (auto line = readLine(std::chrono::milliseconds(MillisecondsLeft(deadline)))) {
        if (line->find(text) != std::string::npos) {
            return line;
        }
    }
    return std::nullopt;
}

std::string ChildProcess::readAll(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // Stops alike at the end of the output and on time-out; only wait tells whether the child has
    // ended.
    while (readMore(MillisecondsLeft(deadline))) {
    }
    return std::exchange(buffered_, {});
}

void ChildProcess::writeStdin(std::string_view text) {
    // Needs pipeStdin. A partial write counts as a failure and is not continued.
    if (::write(stdin_.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        throw std::runtime_error("cannot write to the child");
    }
}

void ChildProcess::closeStdin() {
    stdin_.reset();
}

void ChildProcess::signal(int number) {
    if (!status_) {
        ::kill(pid_, number);
    }
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // Looks at least once, so a time-out of 0 is a plain query. The status is stored because
    // waitpid hands it out only once.
    while (!status_) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            status_ = status;
        } else if (done < 0 || Clock::now() >= deadline) {
            return std::nullopt;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return status_;
}

bool ChildProcess::running() {
    // Also reaps a child that has ended, after which signal does nothing.
    return !wait(std::chrono::milliseconds(0)).has_value();
}

::testing::AssertionResult ExitedWithZero(std::optional<int> status) {
    if (!status) {
        return ::testing::AssertionFailure() << "it did not end in time";
    }
    // Checked before the exit code, which has a meaning only for a normal exit.
    if (WIFSIGNALED(*status)) {
        return ::testing::AssertionFailure() << "it was ended by signal " << WTERMSIG(*status);
    }
    if (WEXITSTATUS(*status) != 0) {
        return ::testing::AssertionFailure() << "it exited with " << WEXITSTATUS(*status);
    }
    return ::testing::AssertionSuccess();
}

CommandResult RunToEnd(std::vector<std::string> argv, Environment environment,
                       std::chrono::milliseconds timeout) {
    // Declared before the child, so that the folder outlives it. Errors go to a file because a
    // second pipe that nobody reads could fill up and block the child.
    const TempDir capture;
    const std::string errorFile = capture.file("err");
    ChildProcess::Options options;
    options.pipeStdin = true;
    options.stderrFile = errorFile;
    ChildProcess child(std::move(argv), std::move(environment), options);
    child.closeStdin();
    CommandResult result;
    // Read before waiting: a child with more output than the pipe holds would otherwise block and
    // never end. Each step has the full time-out, so both together may take twice as long.
    result.out = child.readAll(timeout);
    const auto status = child.wait(timeout);
    if (!status) {
        throw std::runtime_error("the command did not end in time");
    }
    // A child ended by SIGTERM, signal 15, gives 143.
    result.exitCode = WIFEXITED(*status) ? WEXITSTATUS(*status) : 128 + WTERMSIG(*status);
    result.err = WholeFile(errorFile);
    return result;
}

}  // namespace drovana::testing
