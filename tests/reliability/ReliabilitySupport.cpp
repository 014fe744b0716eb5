/*
 * Answers the reliability tests' questions about their surroundings from the file system, /proc
 * and the environment, with independent functions that keep no state.
 */
#include "ReliabilitySupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace drovana::testing {

int TemporaryFilesIn(const std::string& folder) {
    int count = 0;
    // Looks at direct entries only, and throws when the folder cannot be opened.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        count += entry.path().filename().string().starts_with(kTemporaryPrefix) ? 1 : 0;
    }
    return count;
}

long ResidentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    // Reached when the process is gone or has no such line, as with a zombie.
    return 0;
}

int CountFromEnvironment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return value > 0 ? static_cast<int>(value) : fallback;
}

bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

}  // namespace drovana::testing
