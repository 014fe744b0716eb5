#pragma once

#include <sys/types.h>

#include <string>

namespace drovana::testing {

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

}  // namespace drovana::testing
