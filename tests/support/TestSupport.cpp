/*
 * Gives the tests unique names, whole-file reads and writes, a FIFO for finding blocking opens, a
 * view of processes through /proc, and polling with a deadline. ChildrenOf and ProcessOf both rest
 * on ReadStat, which reads the stat file with ReadFileBytes and relies on unreadable files coming
 * back empty.
 */
#include "TestSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/linux/UniqueFd.h"

namespace drovana::testing {

std::string UniqueName(std::string_view prefix) {
    // Atomic, so threads of one process draw different numbers; the process id separates processes
    // running at the same time.
    static std::atomic<int> counter{0};
    return std::string(prefix) + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    // The bytes go out in a single write, and a short count is treated as a failure like an error.
    if (!fd ||
        ::write(fd.get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

PlantedFifo::PlantedFifo(std::string path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0666) != 0) {
        throw std::runtime_error("cannot make the FIFO " + path_);
    }
}

PlantedFifo::~PlantedFifo() {
    ::unlink(path_.c_str());
}

bool PlantedFifo::ReturnsWithoutAWriter(const std::function<void()>& action) const {
    // The future of std::async blocks in its destructor until the action ends, so a stuck action
    // has to be released before this method can return.
    auto done = std::async(std::launch::async, action);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
        return true;
    }
    // Opening the write end lets a reader blocked in open continue; the writer stays open until
    // the action is done.
    const UniqueFd writer(::open(path_.c_str(), O_WRONLY | O_CLOEXEC));
    done.wait();
    return false;
}

namespace {

// The entry and its parent from /proc/PID/stat: "pid (name) state ppid ...", where the name may
// hold spaces and parentheses.
std::optional<std::pair<ProcessEntry, pid_t>> ReadStat(pid_t pid) {
    const std::string stat = ReadFileBytes("/proc/" + std::to_string(pid) + "/stat");
    const auto open = stat.find('(');
    // The last parenthesis ends the name, since the name may hold some itself: "42 (a) b) S 7"
    // gives the name "a) b", state S and parent 7.
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return std::nullopt;
    }
    std::istringstream rest(stat.substr(close + 1));
    ProcessEntry entry{pid, '?', stat.substr(open + 1, close - open - 1)};
    pid_t parent = 0;
    if (!(rest >> entry.state >> parent)) {
        return std::nullopt;
    }
    return std::pair{entry, parent};
}

}  // namespace

std::vector<ProcessEntry> ChildrenOf(pid_t parent) {
    std::vector<ProcessEntry> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const auto stat = ReadStat(static_cast<pid_t>(std::stol(name)));
        // A process that ended after the listing has no stat to read and is skipped.
        if (stat && stat->second == parent) {
            children.push_back(stat->first);
        }
    }
    return children;
}

std::optional<ProcessEntry> ProcessOf(pid_t pid) {
    const auto stat = ReadStat(pid);
    return stat ? std::optional(stat->first) : std::nullopt;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // One last check after the deadline, so a condition that came true during the final
            // sleep still counts.
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace drovana::testing
