// Windows: file mappings on the paging file and events, in the session's namespace where
// drovana.exe opens them; a thread of the system's own. Under Wine the Linux objects as well.
#include "GameLinkObjects.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "LineIntake.h"
#include "LinuxGameLink.h"
#include "TelemetryMirror.h"

namespace drovana::plugin {
namespace {

constexpr const char* kTelemetryName = gamelink::kTelemetryBlock.name();
constexpr const char* kMessagesName = gamelink::kMessageBlock.name();
constexpr const char* kCompleteName = gamelink::kCompleteSignal.name();
constexpr const char* kReadyName = gamelink::kReadySignal.name();

void Describe(ErrorText& error, const char* what, const char* name) {
    std::snprintf(error.text, sizeof error.text, "cannot %s %s: error %lu", what, name,
                  ::GetLastError());
}

// Windows removes a mapping with its last handle, so one that exists belongs to a live process
// of this session (Drovana holding it open, a game started twice): it is taken over, zeroed. A
// mapping of the paging file cannot shrink: its view can always be touched.
bool CreateBlock(const char* name, std::size_t size, std::intptr_t& handle, void*& view,
                 ErrorText& error) {
    HANDLE mapping = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                          static_cast<DWORD>(size), name);
    if (mapping == nullptr) {
        Describe(error, "create", name);
        return false;
    }
    view = ::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size);
    if (view == nullptr) {
        Describe(error, "map", name);
        ::CloseHandle(mapping);
        return false;
    }
    std::memset(view, 0, size);
    handle = reinterpret_cast<std::intptr_t>(mapping);
    return true;
}

void RemoveBlock(std::intptr_t& handle, void*& view) {
    if (handle != 0) {
        ::UnmapViewOfFile(view);
        ::CloseHandle(reinterpret_cast<HANDLE>(handle));
        handle = 0;
        view = nullptr;
    }
}

// Auto-reset: one set wakes one wait, and sets meanwhile collapse into one, as Drovana expects.
bool CreateSignal(const char* name, std::intptr_t& handle, ErrorText& error) {
    HANDLE event = ::CreateEventA(nullptr, FALSE, FALSE, name);
    if (event == nullptr) {
        Describe(error, "create", name);
        return false;
    }
    ::ResetEvent(event);  // a signal left from before this init reads no line
    handle = reinterpret_cast<std::intptr_t>(event);
    return true;
}

void CloseSignal(std::intptr_t& handle) {
    if (handle != 0) {
        ::CloseHandle(reinterpret_cast<HANDLE>(handle));
        handle = 0;
    }
}

// The Linux side under Wine, served by the worker: the game's thread only copies the block into
// `mirror` (no file work per frame), the worker writes it out and polls the Linux signal. One per
// process, as the plugin itself.
struct WineSide {
    LinuxGameLink link;
    TelemetryMirror mirror;
    bool lineFromLinux = false;  // worker: which side the last signal came from
    ErrorText note;
    bool failed = false;

    void publishMirror() {
        unsigned char block[kTelemetryBlockBytes];
        mirror.load(block);
        link.publishTelemetry(block);
    }
};

constinit WineSide wineSide;

// Drovana for Linux posts a semaphore that no Windows call can wait on: polled this often.
constexpr DWORD kLinuxPollMs = 10;

void OpenWineSide() {
    wineSide.note = {};
    wineSide.failed = false;
    wineSide.lineFromLinux = false;
    if (!LinuxGameLink::RunningUnderWine()) {
        return;
    }
    ErrorText why;
    if (wineSide.link.create(why)) {
        std::snprintf(wineSide.note.text, sizeof wineSide.note.text,
                      "under Wine: the game link is in the system's /dev/shm as well, for "
                      "Drovana for Linux");
    } else {
        wineSide.failed = true;
        std::snprintf(wineSide.note.text, sizeof wineSide.note.text,
                      "under Wine, but Drovana for Linux will not see this game: %s", why.text);
    }
}

}  // namespace

bool GameLinkObjects::create(ErrorText& error) {
    const bool made = CreateBlock(kTelemetryName, kTelemetryBlockBytes, telemetry_.handle,
                                  telemetry_.view, error) &&
                      CreateBlock(kMessagesName, gamelink::kMessageBlockBytes, messages_.handle,
                                  messages_.view, error) &&
                      CreateSignal(kReadyName, ready_.handle, error) &&
                      // "complete" last: its existence tells Drovana that lines are taken.
                      CreateSignal(kCompleteName, complete_.handle, error);
    if (!made) {
        destroy();
        return false;
    }
    OpenWineSide();
    return true;
}

const char* GameLinkObjects::note(bool& warning) const {
    warning = wineSide.failed;
    return wineSide.note.text;
}

// The worker has stopped: the last values (the flag cleared) go out before the files go.
void GameLinkObjects::destroy() {
    if (wineSide.link.active()) {
        wineSide.publishMirror();
        wineSide.link.destroy();
    }
    CloseSignal(complete_.handle);
    CloseSignal(ready_.handle);
    RemoveBlock(messages_.handle, messages_.view);
    RemoveBlock(telemetry_.handle, telemetry_.view);
}

void GameLinkObjects::writeTelemetry(const unsigned char* block) {
    if (telemetry_.view != nullptr) {
        std::memcpy(telemetry_.view, block, kTelemetryBlockBytes);
    }
    if (wineSide.link.active()) {
        wineSide.mirror.store(block);
    }
}

bool GameLinkObjects::readMessages(unsigned char* block) {
    if (wineSide.lineFromLinux) {
        return wineSide.link.readMessages(block);
    }
    if (messages_.view == nullptr) {
        return false;
    }
    std::memcpy(block, messages_.view, gamelink::kMessageBlockBytes);
    return true;
}

LineSignal GameLinkObjects::waitForLine(std::uint32_t timeoutMs, StopSignal& /*stop*/) {
    const bool linuxSide = wineSide.link.active();
    for (std::uint32_t waited = 0;; waited += kLinuxPollMs) {
        if (linuxSide) {
            wineSide.publishMirror();
            if (wineSide.link.takeReady()) {
                wineSide.lineFromLinux = true;
                return LineSignal::Signalled;
            }
        }
        const DWORD slice = linuxSide ? kLinuxPollMs : timeoutMs;
        switch (::WaitForSingleObject(reinterpret_cast<HANDLE>(ready_.handle), slice)) {
            case WAIT_OBJECT_0:
                wineSide.lineFromLinux = false;
                return LineSignal::Signalled;
            case WAIT_TIMEOUT:
                break;
            default:
                return LineSignal::Failed;
        }
        if (!linuxSide || waited + kLinuxPollMs >= timeoutMs) {
            return LineSignal::TimedOut;
        }
    }
}

bool WorkerThread::start(Body body, void* argument) {
    body_ = body;
    argument_ = argument;
    const auto run = [](void* self) -> DWORD {
        const auto* worker = static_cast<WorkerThread*>(self);
        worker->body_(worker->argument_);
        return 0;
    };
    HANDLE thread = ::CreateThread(nullptr, 0, run, this, 0, nullptr);
    if (thread == nullptr) {
        return false;
    }
    handle_ = reinterpret_cast<std::uintptr_t>(thread);
    running_ = true;
    return true;
}

void WorkerThread::join() {
    if (running_) {
        const auto thread = reinterpret_cast<HANDLE>(handle_);
        ::WaitForSingleObject(thread, INFINITE);
        ::CloseHandle(thread);
        running_ = false;
    }
}

std::uint64_t MonotonicMilliseconds() {
    return ::GetTickCount64();
}

void StopSignal::rest(std::uint32_t milliseconds) {
    ::Sleep(milliseconds);
}

void StopSignal::raise() {
    raised_.store(1, std::memory_order_release);
}

}  // namespace drovana::plugin
