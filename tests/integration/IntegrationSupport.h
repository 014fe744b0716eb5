#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/UniqueFd.h"

namespace drovana::testing {

// A fresh private directory, removed with its contents at the end.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

// Makes a directory the current one for the scope, then returns to the previous one.
class ScopedCurrentDirectory {
public:
    explicit ScopedCurrentDirectory(const std::string& path);
    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;
    ~ScopedCurrentDirectory();

private:
    std::string previous_;
};

// A name no other test run uses at the same time: prefix, process id and a counter.
std::string UniqueName(std::string_view prefix);

void WriteFileBytes(const std::string& path, std::string_view bytes);

// A FIFO made at `path`, removed at the end.
class PlantedFifo {
public:
    explicit PlantedFifo(std::string path);
    PlantedFifo(const PlantedFifo&) = delete;
    PlantedFifo& operator=(const PlantedFifo&) = delete;
    ~PlantedFifo();

    // Runs `action` on another thread; true when it returns within a generous time. If it is
    // stuck opening the FIFO, a writer is opened to release it and the answer is false.
    bool ReturnsWithoutAWriter(const std::function<void()>& action) const;

private:
    std::string path_;
};

// Polls `condition` until it holds or `timeout` passes; its last answer.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// A started program with its standard output read line by line. Ended at the end if alive:
// SIGTERM, then SIGKILL after three seconds.
class ChildProcess {
public:
    // `environment` entries are set (or, with an empty value, unset) on top of this process's.
    ChildProcess(std::vector<std::string> argv, std::map<std::string, std::string> environment = {},
                 bool pipeStdin = false);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    pid_t pid() const { return pid_; }
    // The next output line, or nullopt when none came in time or the output ended.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Reads lines until one contains `text`; that line, or nullopt.
    std::optional<std::string> waitForLine(std::string_view text,
                                           std::chrono::milliseconds timeout);
    void writeStdin(std::string_view text);
    void closeStdin();
    void signal(int number);
    // Waits for the end; the exit status as from waitpid, or nullopt on time-out.
    std::optional<int> wait(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    UniqueFd stdout_;
    UniqueFd stdin_;
    std::string buffered_;
};

// Xvfb on a display number it picks itself (-displayfd), optionally with openbox.
class XServer {
public:
    explicit XServer(bool withWindowManager = false);
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer();

    // ":N", or empty when the server did not start.
    const std::string& display() const { return display_; }
    // Why display() is empty.
    const std::string& failure() const { return failure_; }

private:
    bool start(bool withWindowManager);
    void stop();

    std::optional<ChildProcess> xvfb_;
    std::optional<ChildProcess> windowManager_;
    TempDir home_;
    std::string display_;
    std::string failure_;
};

}  // namespace drovana::testing
