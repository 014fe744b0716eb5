/*
 * Gives the integration tests temporary folders, child processes with piped output, and an X
 * server of their own, optionally with a window manager. XServer builds on the rest: it runs Xvfb
 * and openbox as ChildProcess objects, keeps openbox's settings in a temporary home and polls with
 * WaitUntil until windows are really being managed. Waiting is bounded by deadlines on the steady
 * clock, which are turned into the time left before each step. Destructors undo what was set up,
 * so a test that stops early still cleans up.
 */
#include "IntegrationSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace drovana::testing {
namespace {

using Clock = std::chrono::steady_clock;

// A fixed path, so that separate test processes meet on the same lock.
constexpr const char* kXvfbStartLock = "/tmp/drovana-tests-xvfb-start.lock";

// Never below 0, because poll takes a negative timeout as "wait for ever".
int MillisecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

// Returns our own environment with the changes applied. An empty value removes the variable:
// {"DISPLAY", ""} leaves the child without DISPLAY.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text = *entry;
        const std::string key(text.substr(0, text.find('=')));
        if (!changes.contains(key)) {
            merged.emplace_back(text);
        }
    }
    for (const auto& [key, value] : changes) {
        if (!value.empty()) {
            merged.push_back(key + "=" + value);
        }
    }
    return merged;
}

// The pointers lead into texts, which must stay alive and unchanged while they are used. The null
// at the end is what execve needs to find the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Whether the window manager has finished starting: it has published its check window and, with
// nothing else to focus, given that window the focus. Windows mapped before then are managed
// without being focused.
bool WindowManagerIsUp(const std::string& display) {
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) {
        return false;
    }
    // True means "only if it exists": until some client has created the atom the result is None,
    // and the window manager counts as not up.
    const Atom check = XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", True);
    Window checkWindow = None;
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(connection, DefaultRootWindow(connection), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data);
        if (type == XA_WINDOW && count == 1 && data != nullptr) {
            // Xlib hands out 32-bit property values as an array of long, which has 8 bytes on
            // 64-bit Linux, so a 4-byte type would not match the data.
            long value = 0;
            std::memcpy(&value, data, sizeof(value));
            checkWindow = static_cast<Window>(value);
        }
        if (data != nullptr) {
            XFree(data);
        }
    }
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(connection, &focus, &revertTo);
    XCloseDisplay(connection);
    return checkWindow != None && focus == checkWindow;
}

// Maps probe windows until the window manager has framed one: right after its start, openbox can
// leave a map request unanswered until the next event arrives.
bool WindowManagerManagesWindows(const std::string& display) {
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) {
        return false;
    }
    const Window root = DefaultRootWindow(connection);
    bool managed = false;
    // 40 attempts of 500 ms make up the 20 s named in the failure text of XServer::start. Every
    // attempt maps a new window, which is also the event that can set a stuck openbox going again.
    for (int attempt = 0; attempt < 40 && !managed; ++attempt) {
        const Window probe = XCreateSimpleWindow(connection, root, 0, 0, 10, 10, 0, 0, 0);
        XMapWindow(connection, probe);
        XSync(connection, False);
        managed = WaitUntil(
            [&] {
                Window probeRoot = None;
                Window parent = None;
                Window* children = nullptr;
                unsigned int count = 0;
                XQueryTree(connection, probe, &probeRoot, &parent, &children, &count);
                if (children != nullptr) {
                    XFree(children);
                }
                // To frame a window, the window manager moves it into a window of its own, so its
                // parent is no longer the root.
                return parent != root;
            },
            std::chrono::milliseconds(500));
        XDestroyWindow(connection, probe);
        XSync(connection, False);
    }
    XCloseDisplay(connection);
    return managed;
}

}  // namespace

TempDir::TempDir() {
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable string and holds
    // the real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "drovana-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    // The overload with an error code does not throw on file system errors, which would end the
    // program in a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::string& path)
    : previous_(std::filesystem::current_path().string()) {
    std::filesystem::current_path(path);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

// The process id keeps parallel test processes apart and the counter the calls within one: in
// process 4242, "guard" gives guard_4242_0, then guard_4242_1.
std::string UniqueName(std::string_view prefix) {
    static std::atomic<int> counter{0};
    return std::string(prefix) + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd ||
        ::write(fd.get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("cannot write " + path);
    }
}

PlantedFifo::PlantedFifo(std::string path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0666) != 0) {
        throw std::runtime_error("cannot make the FIFO " + path_);
    }
}

PlantedFifo::~PlantedFifo() {
    ::unlink(path_.c_str());
}

// Opening a FIFO for reading blocks until someone opens it for writing, so an action that opens it
// carelessly hangs. It gets 10 s on another thread. An exception it throws is not passed on,
// because the future is only waited for.
bool PlantedFifo::ReturnsWithoutAWriter(const std::function<void()>& action) const {
    auto done = std::async(std::launch::async, action);
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
        return true;
    }
    // Opening the write end releases the blocked action. Without this the wait below would never
    // end.
    const UniqueFd writer(::open(path_.c_str(), O_WRONLY | O_CLOEXEC));
    done.wait();
    return false;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() >= deadline) {
            // One last look after the deadline, as the condition may have come true during the
            // sleep. Even with a timeout of 0 it is therefore tried at least once.
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

ChildProcess::ChildProcess(std::vector<std::string> argv,
                           std::map<std::string, std::string> environment, bool pipeStdin) {
    ::signal(SIGPIPE, SIG_IGN);  // writing to a child that has ended must not end the test
    int out[2];
    int in[2] = {-1, -1};
    // Close-on-exec keeps the pipe ends themselves out of the program started; the copies made by
    // dup2 do not inherit the flag. If the child kept the write end of its own input, it would
    // never see the end of that input.
    if (::pipe2(out, O_CLOEXEC) != 0 || (pipeStdin && ::pipe2(in, O_CLOEXEC) != 0)) {
        throw std::runtime_error("pipe failed");
    }
    std::vector<std::string> env = MergedEnvironment(environment);
    // Built before the fork, since in a program with threads the child may not allocate memory
    // safely before execve. The first argument must be a path, as execve does not search PATH. If
    // it cannot be run, the child exits with 127.
    auto argvPointers = Pointers(argv);
    auto envPointers = Pointers(env);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        if (pipeStdin) {
            ::dup2(in[0], STDIN_FILENO);
        }
        ::execve(argvPointers[0], argvPointers.data(), envPointers.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // Our copy of the write end is closed by now, so reading reports the end once the child's side
    // is closed.
    stdout_.reset(out[0]);
    if (pipeStdin) {
        ::close(in[0]);
        stdin_.reset(in[1]);
    }
}

ChildProcess::~ChildProcess() {
    // After reaping, the process id may belong to another process, so it must not be signalled any
    // more.
    if (pid_ <= 0 || reaped_) {
        return;
    }
    // A polite end first, so that a simulator left running by a failed test removes its objects.
    ::kill(pid_, SIGTERM);
    if (!wait(std::chrono::seconds(3))) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

// Returns one line without its line break and keeps the rest for the next call: after reading
// "one\ntw" it returns "one" and keeps "tw". The result is empty on timeout, end of output or
// error; a last line without a line break is not returned.
std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto newline = buffered_.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffered_.substr(0, newline);
            buffered_.erase(0, newline + 1);
            return line;
        }
        pollfd output{stdout_.get(), POLLIN, 0};
        if (::poll(&output, 1, MillisecondsLeft(deadline)) <= 0) {
            return std::nullopt;
        }
        char chunk[4096];
        const ssize_t got = ::read(stdout_.get(), chunk, sizeof(chunk));
        if (got <= 0) {
            return std::nullopt;
        }
        buffered_.append(chunk, static_cast<std::size_t>(got));
    }
}

// Lines before the match are read and dropped, so a later call cannot find them. The timeout
// covers the whole search, not a single line.
std::optional<std::string> ChildProcess::waitForLine(std::string_view text,
                                                     std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (auto line = readLine(std::chrono::milliseconds(MillisecondsLeft(deadline)))) {
        if (line->find(text) != std::string::npos) {
            return line;
        }
    }
    return std::nullopt;
}

void ChildProcess::writeStdin(std::string_view text) {
    if (::write(stdin_.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        throw std::runtime_error("cannot write to the child");
    }
}

void ChildProcess::closeStdin() {
    stdin_.reset();
}

void ChildProcess::signal(int number) {
    ::kill(pid_, number);
}

// Returns the raw status of waitpid, to be taken apart with WIFEXITED and its relatives: an exit
// with 3 arrives as 768. Once it has returned a status the child is reaped, and a further call
// gives an empty result.
std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            reaped_ = true;
            return status;
        }
        if (done < 0 || Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

XServer::XServer(bool withWindowManager) {
    // A server whose window manager does not come up (seen once in a long run) is replaced by
    // a fresh one before the test is given up.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Cleared per attempt, so after two failures it tells the reason of the last one.
        failure_.clear();
        if (start(withWindowManager)) {
            return;
        }
        stop();
    }
}

bool XServer::start(bool withWindowManager) {
    // Xvfb servers that pick their display numbers at the same moment can end up on one number:
    // test processes start theirs one at a time.
    const UniqueFd startLock(::open(kXvfbStartLock, O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    // If the lock file cannot be opened, the server is started without the lock.
    if (startLock) {
        ::flock(startLock.get(), LOCK_EX);
    }
    int ready[2];
    if (::pipe(ready) != 0) {
        return false;
    }
    ::fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    // The write end must stay open across exec: Xvfb writes its display number there.
    xvfb_.emplace(std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", std::to_string(ready[1]),
                                           "-screen", "0", "800x600x24", "-nolisten", "tcp"});
    ::close(ready[1]);
    UniqueFd readEnd(ready[0]);
    std::string number;
    pollfd wait{readEnd.get(), POLLIN, 0};
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    char c = 0;
    // Reads up to the line break, one byte at a time: "99" and a line break give the display
    // ":99". The loop also ends if the pipe closes.
    while (::poll(&wait, 1, MillisecondsLeft(deadline)) > 0 && ::read(readEnd.get(), &c, 1) == 1 &&
           c != '\n') {
        number += c;
    }
    if (number.empty()) {
        failure_ = "Xvfb gave no display number within 20 s";
        return false;
    }
    display_ = ":" + number;
    if (startLock) {
        ::flock(startLock.get(), LOCK_UN);
    }
    if (withWindowManager) {
        windowManager_.emplace(std::vector<std::string>{"/usr/bin/openbox", "--sm-disable"},
                               std::map<std::string, std::string>{
                                   {"DISPLAY", display_},
                                   {"HOME", home_.path()},
                                   {"XDG_CONFIG_HOME", home_.file("config")},
                                   {"XDG_CACHE_HOME", home_.file("cache")},
                               });
        // Two steps, because openbox can have announced itself and still leave a window unframed.
        if (!WaitUntil([&] { return WindowManagerIsUp(display_); }, std::chrono::seconds(20))) {
            failure_ = "openbox did not come up on " + display_ + " within 20 s";
        } else if (!WindowManagerManagesWindows(display_)) {
            failure_ = "openbox on " + display_ + " framed no window within 20 s";
        }
        if (!failure_.empty()) {
            // An empty display name is what marks the start as failed, for the return value below
            // as well.
            display_.clear();
        }
    }
    return !display_.empty();
}

void XServer::stop() {
    // The window manager goes first, while the server it is connected to still runs. If a process
    // outlasts the 5 s, the reset below destroys its ChildProcess, which ends it by force if need
    // be.
    if (windowManager_) {
        windowManager_->signal(SIGTERM);
        windowManager_->wait(std::chrono::seconds(5));
    }
    if (xvfb_) {
        xvfb_->signal(SIGTERM);
        xvfb_->wait(std::chrono::seconds(5));
    }
    windowManager_.reset();
    xvfb_.reset();
}

XServer::~XServer() {
    stop();
}

}  // namespace drovana::testing
