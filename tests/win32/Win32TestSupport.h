#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "TempDir.h"
#include "platform/win32/AnsiText.h"
#include "platform/win32/UniqueHandle.h"

namespace drovana::testing {

// A name no other test run uses.
std::string UniqueName(std::string_view prefix);

// Starts a program (a Windows one, or a Unix one by its absolute path under Wine); an empty
// handle when it cannot be started.
UniqueHandle StartProcess(const std::string& commandLine, const std::string& workingDirectory = {});

// The same with the program's standard output and error in `outputFile` (made afresh); the
// folder empty: this one's. `input` (inheritable) becomes its standard input; `flags` are
// CreateProcess's (CREATE_NEW_CONSOLE: a console of its own, as a double click gives).
UniqueHandle StartProcessWithOutput(std::wstring commandLine, const std::wstring& workingDirectory,
                                    const std::wstring& outputFile, HANDLE input = nullptr,
                                    DWORD flags = 0);

// Waits for a process to end; its exit code, or -1 on time-out.
long WaitForExit(const UniqueHandle& process, std::chrono::milliseconds timeout);

// Runs a /bin/sh command line (Wine starts Unix programs by their path; quote with single
// quotes) and waits for it to end. False when it cannot start or does not end within `timeout`.
bool RunUnixCommand(const std::string& shellCommand,
                    std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Runs xdotool with these arguments (Wine starts Unix programs by their path; the arguments go
// through /bin/sh, so quote with single quotes) and waits for it to end. False when xdotool is
// not there or does not end in time.
bool RunXdotool(const std::string& arguments);
bool HaveXdotool();
// The X window Wine made for a top-level window, as xdotool takes it; empty while there is none.
// Naming the window saves a search of the whole tree, which fails when another window vanishes
// meanwhile.
std::string XWindowOf(HWND window);

// Without a window manager a focus change that the X server reports late can hand the foreground
// back to another window: brings `window` forward (with `show` and an X focus request) until it
// has stayed in front for a second. False when it does not within `timeout`.
bool KeepInFront(HWND window, const std::function<void()>& show, std::chrono::milliseconds timeout);

// A visible top-level window with a title, pumped on the calling thread by pump().
class TitledWindow {
public:
    explicit TitledWindow(const std::string& title);
    TitledWindow(const TitledWindow&) = delete;
    TitledWindow& operator=(const TitledWindow&) = delete;
    ~TitledWindow();

    HWND handle() const { return window_; }
    // Handles the pending messages for about this long.
    static void pump(std::chrono::milliseconds duration);

private:
    HWND window_ = nullptr;
};

// A file mapping on the paging file, as the game's plugin makes it.
struct CreatedMapping {
    CreatedMapping(const std::string& name, std::size_t size)
        : handle(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      static_cast<DWORD>(size), AnsiToWide(name).c_str())),
          view(static_cast<std::byte*>(
              ::MapViewOfFile(handle.get(), FILE_MAP_ALL_ACCESS, 0, 0, size))) {}
    CreatedMapping(const CreatedMapping&) = delete;
    CreatedMapping& operator=(const CreatedMapping&) = delete;
    ~CreatedMapping() {
        if (view != nullptr) {
            ::UnmapViewOfFile(view);
        }
    }
    UniqueHandle handle;
    std::byte* view;
};

bool WriteFileBytes(const std::string& path, std::string_view bytes);
std::string ReadFileBytes(const std::string& path);

}  // namespace drovana::testing
