// Windows: file mappings on the paging file and events, in the session's namespace where
// drovana.exe opens them; a thread of the system's own.
#include "GameLinkObjects.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "LineIntake.h"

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
// of this session (Drovana holding it open, a game started twice): it is taken over, zeroed.
unsigned char* CreateBlock(const char* name, std::size_t size, void*& handle, ErrorText& error) {
    HANDLE mapping = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                          static_cast<DWORD>(size), name);
    if (mapping == nullptr) {
        Describe(error, "create", name);
        return nullptr;
    }
    void* view = ::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size);
    if (view == nullptr) {
        Describe(error, "map", name);
        ::CloseHandle(mapping);
        return nullptr;
    }
    std::memset(view, 0, size);
    handle = mapping;
    return static_cast<unsigned char*>(view);
}

void RemoveBlock(unsigned char*& block, void*& handle) {
    if (block != nullptr) {
        ::UnmapViewOfFile(block);
        ::CloseHandle(handle);
        block = nullptr;
        handle = nullptr;
    }
}

// Auto-reset: one set wakes one wait, and sets meanwhile collapse into one, as Drovana expects.
void* CreateSignal(const char* name, ErrorText& error) {
    HANDLE event = ::CreateEventA(nullptr, FALSE, FALSE, name);
    if (event == nullptr) {
        Describe(error, "create", name);
        return nullptr;
    }
    ::ResetEvent(event);  // a signal left from before this init reads no line
    return event;
}

void CloseSignal(void*& event) {
    if (event != nullptr) {
        ::CloseHandle(event);
        event = nullptr;
    }
}

}  // namespace

bool GameLinkObjects::create(ErrorText& error) {
    telemetry_ = CreateBlock(kTelemetryName, kTelemetryBlockBytes, telemetryHandle_, error);
    if (telemetry_ != nullptr) {
        messages_ = CreateBlock(kMessagesName, kMessageBlockBytes, messagesHandle_, error);
    }
    if (messages_ != nullptr) {
        ready_ = CreateSignal(kReadyName, error);
    }
    // "complete" last: its existence tells Drovana that lines are taken.
    if (ready_ != nullptr) {
        complete_ = CreateSignal(kCompleteName, error);
    }
    if (complete_ == nullptr) {
        destroy();
        return false;
    }
    return true;
}

void GameLinkObjects::destroy() {
    CloseSignal(complete_);
    CloseSignal(ready_);
    RemoveBlock(messages_, messagesHandle_);
    RemoveBlock(telemetry_, telemetryHandle_);
}

LineSignal GameLinkObjects::waitForLine(std::uint32_t timeoutMs) {
    switch (::WaitForSingleObject(ready_, timeoutMs)) {
        case WAIT_OBJECT_0:
            return LineSignal::Signalled;
        case WAIT_TIMEOUT:
            return LineSignal::TimedOut;
        default:
            return LineSignal::Failed;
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

}  // namespace drovana::plugin
