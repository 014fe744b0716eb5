/*
 * Starts Chromium with its debugging pipe and turns DevTools commands into blocking calls. The
 * constructor makes the pipes, spawns the browser and attaches to one blank page, whose session id
 * then goes with the page commands. Opening, evaluating and taking pictures all go through call(),
 * which sends one numbered message and reads until the answer with that number comes; bytes read
 * beyond a message stay in a shared buffer for the next read. A failed step leaves a reason in
 * failure_, so callers check that before using the page. The destructor ends the process before it
 * removes the profile folder.
 */
#include "HeadlessBrowser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace drovana::testing {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kChromium = "/usr/bin/chromium";

// A descriptor at 10 or above: the browser's ends are moved to 3 and 4, which must be free.
int HighDescriptor(int fd) {
    // Close-on-exec keeps the test's own pipe ends out of the browser, which would otherwise hold
    // the write end of its own input open and miss its end.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return moved;
}

// Collects six bits a character and emits a byte whenever eight are there. "TWFu" begins with 19
// and 22: twelve bits, 1238, shifted right by 4 give 77, 'M', and four bits wait for the next
// character. With "TQ==" the last four bits are dropped.
std::vector<unsigned char> DecodeBase64(const std::string& text) {
    std::array<int, 256> value{};
    value.fill(-1);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
        value[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    }
    std::vector<unsigned char> bytes;
    unsigned bits = 0;
    int count = 0;
    for (const char c : text) {
        // The cast keeps the index from going negative for bytes above 127.
        const int v = value[static_cast<unsigned char>(c)];
        if (v < 0) {
            continue;  // padding
        }
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<unsigned char>((bits >> count) & 0xFF));
        }
    }
    return bytes;
}

}  // namespace

HeadlessBrowser::HeadlessBrowser(int width, int height, bool mobile) {
    if (::access(kChromium, X_OK) != 0) {
        failure_ = std::string(kChromium) + " is not installed";
        return;
    }
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char profile[] = "/tmp/drovana-chromium.XXXXXX";
    profile_ = ::mkdtemp(profile) != nullptr ? profile : "";
    int in[2];
    int out[2];
    if (profile_.empty() || ::pipe(in) != 0 || ::pipe(out) != 0) {
        failure_ = "no profile folder or pipes";
        return;
    }
    const int browserIn = HighDescriptor(in[0]);
    toBrowser_ = HighDescriptor(in[1]);
    fromBrowser_ = HighDescriptor(out[0]);
    const int browserOut = HighDescriptor(out[1]);
    std::vector<std::string> arguments = {
        kChromium,
        "--headless",
        "--disable-gpu",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--user-data-dir=" + profile_,
        "--remote-debugging-pipe",
        "--window-size=" + std::to_string(width) + "," + std::to_string(height)};
    if (::geteuid() == 0) {
        arguments.emplace_back("--no-sandbox");  // chromium will not start as root without it
    }
    // The pointers lead into the strings of `arguments`, so that vector must be complete before
    // this loop and outlive the spawn.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With --remote-debugging-pipe Chromium reads commands from descriptor 3 and writes answers to
    // 4. The copies dup2 makes there lack close-on-exec, so they survive the exec while the high
    // originals close.
    posix_spawn_file_actions_adddup2(&actions, browserIn, 3);
    posix_spawn_file_actions_adddup2(&actions, browserOut, 4);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = ::posix_spawn(&pid_, kChromium, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(browserIn);
    ::close(browserOut);
    if (spawned != 0) {
        pid_ = -1;
        failure_ = "chromium did not start";
        return;
    }
    // Target commands go to the browser itself and work before there is a session; `flatten` lets
    // the page's messages share this pipe, marked by their sessionId.
    const Json target = call("Target.createTarget", {{"url", "about:blank"}});
    const Json attached =
        target.contains("targetId")
            ? call("Target.attachToTarget", {{"targetId", target["targetId"]}, {"flatten", true}})
            : Json();
    if (!attached.contains("sessionId")) {
        failure_ = "no page in chromium";
        return;
    }
    session_ = attached["sessionId"];
    // Needs session_ set first, as call() takes the page's session from it. A scale factor of 1
    // makes one picture pixel of one CSS pixel.
    call("Emulation.setDeviceMetricsOverride",
         {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", mobile}});
}

HeadlessBrowser::~HeadlessBrowser() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        // Up to 50 waits of 100 ms, about 5 s, for a normal exit. If the loop has already reaped
        // the child, the next waitpid gives -1 and not 0, so no SIGKILL goes to a process id that
        // is no longer ours.
        for (int i = 0; i < 50 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) {
            std::this_thread::sleep_for(100ms);
        }
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }
    for (const int fd : {toBrowser_, fromBrowser_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    if (!profile_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(profile_, ignored);
    }
}

bool HeadlessBrowser::open(const std::string& url) {
    return call("Page.navigate", {{"url", url}}).contains("frameId");
}

Json HeadlessBrowser::evaluate(const std::string& expression) {
    const Json result =
        call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}});
    if (!result.contains("result") || result.contains("exceptionDetails")) {
        return nullptr;
    }
    // A result without a value, such as undefined, becomes null too.
    return result["result"].value("value", Json());
}

bool HeadlessBrowser::waitUntil(const std::string& expression, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        // Only the JSON value true ends the wait; a number or string does not. A script that
        // throws, perhaps because its element is not there yet, gives null and is tried again.
        if (evaluate(expression) == true) {
            return true;
        }
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

bool HeadlessBrowser::screenshot(const std::string& pngPath) {
    const Json shot = call("Page.captureScreenshot", {{"format", "png"}});
    if (!shot.contains("data")) {
        return false;
    }
    const std::vector<unsigned char> bytes = DecodeBase64(shot["data"]);
    std::ofstream file(pngPath, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Writing zero bytes succeeds, so an empty picture has to be ruled out separately.
    return file.good() && !bytes.empty();
}

Json HeadlessBrowser::call(const std::string& method, Json params) {
    if (pid_ <= 0) {
        return Json::object();
    }
    const int id = nextId_++;
    Json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
    // True for methods that do not start with "Target.".
    if (!session_.empty() && method.rfind("Target.", 0) != 0) {
        message["sessionId"] = session_;
    }
    if (!send(message)) {
        return Json::object();
    }
    Json answer;
    // Events have no id and read as 0, which matches no call since ids start at 1. The 30 s hold
    // for one message, so an event in between starts them anew. An error answer has no result and
    // comes back as an empty object.
    while (receive(answer, 30s)) {
        if (answer.value("id", 0) == id) {
            return answer.value("result", Json::object());
        }
    }
    return Json::object();
}

bool HeadlessBrowser::send(const Json& message) {
    // dump() escapes control characters, so the only NUL is the one that ends the message.
    const std::string text = message.dump() + '\0';
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::write(toBrowser_, text.data() + sent, text.size() - sent);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Messages end with a NUL byte; events come between the answers and are skipped by call().
bool HeadlessBrowser::receive(Json& message, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Looks in the buffer before reading: one read may bring several messages, or only part of
        // one.
        if (const auto nul = buffered_.find('\0'); nul != std::string::npos) {
            message = Json::parse(buffered_.substr(0, nul), nullptr, false);
            buffered_.erase(0, nul + 1);
            return !message.is_discarded();
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd ready{fromBrowser_, POLLIN, 0};
        // The time left is checked before poll, which would take a negative timeout as waiting
        // without end.
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        char chunk[65536];
        const ssize_t n = ::read(fromBrowser_, chunk, sizeof chunk);
        if (n <= 0) {
            return false;
        }
        buffered_.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace drovana::testing
