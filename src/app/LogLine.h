#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace drovana {

// One line of the program's log on standard error: local time stamp, then the text.
// "2026-12-21 05:04:31 drovana: Saving config.cfg failed: disk full"
std::string LogLine(std::time_t when, std::string_view text);

}  // namespace drovana
