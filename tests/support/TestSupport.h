#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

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

// Polls `condition` until it holds or `timeout` passes; its last answer.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

}  // namespace drovana::testing
