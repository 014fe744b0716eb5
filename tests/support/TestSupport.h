#pragma once

#include <sys/types.h>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ChildProcess.h"
#include "TempDir.h"
#include "XServer.h"

namespace drovana::testing {

// A name no other test run uses at the same time: prefix, process id and a counter.
std::string UniqueName(std::string_view prefix);

void WriteFileBytes(const std::string& path, std::string_view bytes);
// The whole file, empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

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

// A process as /proc shows it: a zombie (state 'Z') has ended but is not yet reaped.
struct ProcessEntry {
    pid_t pid = 0;
    char state = '?';
    std::string name;  // the command name, at most 15 bytes
};
// The processes whose parent is `parent`, zombies included.
std::vector<ProcessEntry> ChildrenOf(pid_t parent);
// The process, or nullopt when it is gone (reaped).
std::optional<ProcessEntry> ProcessOf(pid_t pid);

// Polls `condition` until it holds or `timeout` passes; its last answer.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

}  // namespace drovana::testing
