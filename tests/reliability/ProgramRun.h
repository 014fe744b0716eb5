#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "IntegrationSupport.h"

namespace drovana::testing {

// What the real program needs around it: the display, a private runtime folder (it holds the
// single-instance guard, so each folder allows one copy), a home and the silent audio driver.
std::map<std::string, std::string> ProgramEnvironment(const std::string& display,
                                                      const std::string& runtimeDir,
                                                      const std::string& home);

// The real program started with `folder` as its current directory. Safe to call from several
// threads: the current directory is the process's, so starts take turns.
std::unique_ptr<ChildProcess> StartProgramIn(const std::string& folder,
                                             const std::map<std::string, std::string>& env);

// The program saves through a temporary file of this prefix beside config.cfg.
inline constexpr const char* kTemporaryPrefix = "config.cfg.tmp-";

// How many of those lie in `folder`.
int TemporaryFilesIn(const std::string& folder);

// VmRSS of a running process in KiB, 0 when it cannot be read.
long ResidentKilobytes(pid_t pid);

// A positive count from the environment variable `name`, else `fallback`.
int CountFromEnvironment(const char* name, int fallback);

// Whether these tests, and so the program beside them, run under AddressSanitizer.
bool UnderAddressSanitizer();

// Ids of the visible windows titled exactly `title`.
std::vector<std::string> VisibleWindows(const std::string& title,
                                        const std::map<std::string, std::string>& env);

// Runs xdotool with `arguments`; whether it ended with 0.
bool Xdotool(std::vector<std::string> arguments, const std::map<std::string, std::string>& env);

}  // namespace drovana::testing
