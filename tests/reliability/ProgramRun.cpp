/*
 * Starts the tested program in a chosen folder and observes it from outside, through its files,
 * /proc and xdotool. The start and the window helpers take the same kind of environment map, and
 * must be given the same display to meet. Nothing is kept between calls except the mutex that
 * makes starts take turns.
 */
#include "ProgramRun.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>

namespace drovana::testing {

using namespace std::chrono_literals;

std::map<std::string, std::string> ProgramEnvironment(const std::string& display,
                                                      const std::string& runtimeDir,
                                                      const std::string& home) {
    return {{"DISPLAY", display},
            {"XDG_RUNTIME_DIR", runtimeDir},
            {"HOME", home},
            {"SDL_AUDIODRIVER", "dummy"},
            {"QT_QPA_PLATFORM", "xcb"}};
}

std::unique_ptr<ChildProcess> StartProgramIn(const std::string& folder,
                                             const std::map<std::string, std::string>& env) {
    static std::mutex startMutex;
    const std::lock_guard lock(startMutex);
    // Declared after the lock, so it is destroyed before the lock is released; the child is
    // created while both exist.
    ScopedCurrentDirectory inFolder(folder);
    return std::make_unique<ChildProcess>(std::vector<std::string>{DROVANA_PROGRAM}, env);
}

int TemporaryFilesIn(const std::string& folder) {
    int count = 0;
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
            // Skips the six characters of "VmRSS:"; strtol passes over the blanks and stops at the
            // unit.
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

int CountFromEnvironment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    // Unset, non-numeric, zero and negative values give the fallback, while "20x" gives 20.
    return value > 0 ? static_cast<int>(value) : fallback;
}

bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

std::vector<std::string> VisibleWindows(const std::string& title,
                                        const std::map<std::string, std::string>& env) {
    // xdotool takes the name as a regular expression; the anchors keep out windows whose title
    // merely contains this one.
    ChildProcess search(
        {"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, env);
    std::vector<std::string> ids;
    while (auto line = search.readLine(5s)) {
        ids.push_back(*line);
    }
    search.wait(5s);
    return ids;
}

bool Xdotool(std::vector<std::string> arguments, const std::map<std::string, std::string>& env) {
    arguments.insert(arguments.begin(), "/usr/bin/xdotool");
    ChildProcess tool(std::move(arguments), env);
    const auto status = tool.wait(10s);
    // No status from the wait, or an end by signal, counts as failure just like a non-zero exit
    // code.
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

}  // namespace drovana::testing
