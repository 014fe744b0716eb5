#include "app/LogLine.h"

#include <array>

namespace drovana {

std::string LogLine(std::time_t when, std::string_view text) {
    std::array<char, 32> stamp{};
    // localtime's buffer is shared, but only the view's thread writes the log.
    const std::tm* local = std::localtime(&when);
    if (local == nullptr ||
        std::strftime(stamp.data(), stamp.size(), "%Y-%m-%d %H:%M:%S", local) == 0) {
        stamp = {'?'};
    }
    std::string line(stamp.data());
    line += " drovana: ";
    line += text;
    return line;
}

}  // namespace drovana
