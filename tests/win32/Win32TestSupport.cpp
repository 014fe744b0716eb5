/*
 * Shared plumbing for the Win32 tests: it starts programs, runs Unix commands from under Wine,
 * shows and focuses real windows, and reads and writes raw files. A Unix command goes through a
 * script file and reports its end through a mark file, and the xdotool calls are built on that.
 * Windows are pumped on the calling thread, so a test that waits for keys or focus has to keep
 * pumping. Failures come back as an empty handle, false, -1 or an empty string, and the test
 * decides what they mean.
 */
#include "Win32TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace drovana::testing {
namespace {

constexpr const char* kXdotool = "/usr/bin/xdotool";

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcA(window, message, wParam, lParam);
}

// The class is registered once per process, at the first call. If that failed, every later call
// returns null too, and no window can be created from it.
const char* PlainWindowClass() {
    static const ATOM atom = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = PlainWindowProc;
        windowClass.hInstance = ::GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "DrovanaTestWindow";
        return ::RegisterClassA(&windowClass);
    }();
    return atom != 0 ? "DrovanaTestWindow" : nullptr;
}

}  // namespace

// The counter separates names made within the same clock tick, as in "prefix-1234-567890-1" and
// "prefix-1234-567890-2". It is a plain static, so call this from one thread at a time.
std::string UniqueName(std::string_view prefix) {
    static int counter = 0;
    return std::string(prefix) + "-" + std::to_string(::GetCurrentProcessId()) + "-" +
           std::to_string(::GetTickCount64()) + "-" + std::to_string(++counter);
}

UniqueHandle StartProcess(const std::string& commandLine, const std::string& workingDirectory) {
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // CreateProcess takes the command line through a non-const pointer, so it gets a copy.
    std::string mutableLine = commandLine;
    if (!::CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          workingDirectory.empty() ? nullptr : workingDirectory.c_str(), &startup,
                          &process)) {
        return UniqueHandle();
    }
    ::CloseHandle(process.hThread);
    return UniqueHandle(process.hProcess);
}

UniqueHandle StartProcessWithOutput(std::wstring commandLine, const std::wstring& workingDirectory,
                                    const std::wstring& outputFile, HANDLE input, DWORD flags) {
    // The child can write to the file only if the handle is inheritable and CreateProcessW is told
    // to inherit handles; both are needed.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE file =
        ::CreateFileW(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return UniqueHandle();
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    // With STARTF_USESTDHANDLES a null `input` leaves the program without a standard input; it
    // does not fall back to this process's.
    startup.hStdInput = input;
    startup.hStdOutput = file;
    startup.hStdError = file;
    PROCESS_INFORMATION process{};
    // The child holds its own copy of the file handle from here on, so this process closes its
    // copy whether or not the start succeeded.
    const BOOL started = ::CreateProcessW(
        nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr,
        workingDirectory.empty() ? nullptr : workingDirectory.c_str(), &startup, &process);
    ::CloseHandle(file);
    if (!started) {
        return UniqueHandle();
    }
    ::CloseHandle(process.hThread);
    return UniqueHandle(process.hProcess);
}

// An empty handle makes the wait fail and gives -1 as well. A process that times out is left
// running.
long WaitForExit(const UniqueHandle& process, std::chrono::milliseconds timeout) {
    if (::WaitForSingleObject(process.get(), static_cast<DWORD>(timeout.count())) !=
        WAIT_OBJECT_0) {
        return -1;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process.get(), &code);
    return static_cast<long>(code);
}

// Wine maps drive Z: to the Unix root by default, so a Unix path is checked from here with that
// prefix.
bool HaveXdotool() {
    const DWORD attributes = ::GetFileAttributesA((std::string("Z:") + kXdotool).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES;
}

bool RunUnixCommand(const std::string& shellCommand, std::chrono::milliseconds timeout) {
    // Wine starts a Unix program but gives no handle to wait on, so the shell leaves a mark
    // when the command has ended. The command runs from a script of its own (no quoting to get
    // wrong) under `timeout`, which ends it and whatever it started, with no input and its
    // output elsewhere: left running (xdotool's --sync waiting for a focus that another window
    // took), it would outlive the test and keep ctest waiting on the output it inherited.
    const std::string name = "/tmp/" + UniqueName("drovana-unix");
    const std::string script = name + ".sh";
    const std::string mark = name + ".done";
    if (!WriteFileBytes("Z:" + script, shellCommand + "\n")) {
        return false;
    }
    // The cast drops fractions, so one second is added to keep the limit from falling below
    // `timeout`: 1500 ms gives 2 s, 20 s gives 21 s.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout).count() + 1;
    // `timeout` exits with 124 when the time ran out and with higher codes when it failed or had
    // to kill, so only a status below 124 leaves the mark. A command that ended with status 1
    // still leaves it: true means ended, not succeeded. The shell removes the script in either
    // case.
    std::string commandLine = "/bin/sh -c \"timeout -k 1 " + std::to_string(seconds) + " /bin/sh " +
                              script + " </dev/null >/dev/null 2>&1; " +
                              "[ $? -lt 124 ] && echo > " + mark + "; rm -f " + script + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
        ::DeleteFileA(("Z:" + script).c_str());
        return false;
    }
    const UniqueHandle processHandle(process.hProcess);  // may be empty for a Unix program
    const UniqueHandle threadHandle(process.hThread);
    const std::string markSeenFromWine = "Z:" + mark;
    // Leaves room for the shell's own limit to act first. For 20 s, the command is ended at 21 s
    // and killed at 22 s, and polling stops at 23 s.
    const auto until = std::chrono::steady_clock::now() + timeout + std::chrono::seconds(3);
    do {
        if (::GetFileAttributesA(markSeenFromWine.c_str()) != INVALID_FILE_ATTRIBUTES) {
            ::DeleteFileA(markSeenFromWine.c_str());
            return true;
        }
        ::Sleep(100);
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

bool RunXdotool(const std::string& arguments) {
    return HaveXdotool() && RunUnixCommand(std::string(kXdotool) + " " + arguments);
}

std::string XWindowOf(HWND window) {
    // Wine's X11 driver keeps the X window's id as a property of the window; a missing property
    // reads as 0.
    const auto id = reinterpret_cast<std::uintptr_t>(::GetPropA(window, "__wine_x11_whole_window"));
    return id == 0 ? std::string() : std::to_string(id);
}

TitledWindow::TitledWindow(const std::string& title) {
    window_ = ::CreateWindowExA(0, PlainWindowClass(), title.c_str(), WS_OVERLAPPEDWINDOW, 100, 100,
                                300, 200, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    if (window_ != nullptr) {
        ::ShowWindow(window_, SW_SHOW);
        ::SetForegroundWindow(window_);
        // Lets the messages of showing and activating be handled before the test uses the window.
        // When creation failed, handle() stays null and the test has to check it.
        pump(std::chrono::milliseconds(200));
    }
}

TitledWindow::~TitledWindow() {
    if (window_ != nullptr) {
        ::DestroyWindow(window_);
    }
}

// Takes messages for every window of the calling thread, not just one. Even a zero duration makes
// one full pass over the queue.
void TitledWindow::pump(std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    do {
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < until);
}

bool WriteFileBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// The deadline is checked only between polls, and one xdotool call may take its own 20 s, so this
// can return later than `timeout`.
bool KeepInFront(HWND window, const std::function<void()>& show,
                 std::chrono::milliseconds timeout) {
    // The polls must be consecutive: after 19 in front and one behind, the count starts again from
    // zero.
    constexpr int kPollsInFront = 20;  // 50 ms apart
    const auto until = std::chrono::steady_clock::now() + timeout;
    int inFront = 0;
    while (std::chrono::steady_clock::now() <= until) {
        if (::GetForegroundWindow() == window) {
            if (++inFront >= kPollsInFront) {
                return true;
            }
        } else {
            inFront = 0;
            show();
            const std::string id = XWindowOf(window);
            // While Wine has made no X window yet, only `show` is called, and the next poll tries
            // again.
            if (!id.empty()) {
                RunXdotool("windowfocus --sync " + id);
            }
        }
        ::Sleep(50);
    }
    return false;
}

}  // namespace drovana::testing
