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

// Polls `condition` until it holds or `timeout` passes; its last answer.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

}  // namespace drovana::testing
