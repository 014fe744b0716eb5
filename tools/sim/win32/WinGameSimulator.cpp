/*
 * Plays the game's side of the link on Windows, with the helpers that create its mappings and
 * events. Create makes the objects one after another and moves them into the simulator, whose
 * state writes telemetry blocks into one mapping. A thread of its own waits for "ready", reads a
 * line from the other mapping and hands it to the state, which also gets the caller's line
 * handler. The destructor stops the state and then the thread, while the mappings still exist.
 */
#include "WinGameSimulator.h"

#include <array>
#include <cstring>

#include "platform/win32/AnsiText.h"

namespace drovana::sim {
namespace {

std::string AlreadyExists(const std::string& name) {
    return name +
           " already exists: the game's plugin or another drovana-sim is running (--replace "
           "takes it over)";
}

// Reads the last error itself, so it has to be called straight after the failed call.
std::string CannotCreate(const std::string& name) {
    return "cannot create " + name + ": error " + std::to_string(::GetLastError());
}

UniqueHandle CreateAutoResetEvent(const std::string& name, bool replace, std::string& error) {
    UniqueHandle event(::CreateEventA(nullptr, FALSE, FALSE, name.c_str()));
    if (!event) {
        error = CannotCreate(name);
    } else if (::GetLastError() == ERROR_ALREADY_EXISTS && !replace) {
        error = AlreadyExists(name);
        event.reset();
    }
    return event;
}

}  // namespace

std::unique_ptr<CreatedMapping> CreatedMapping::Create(const std::string& name, std::size_t size,
                                                       bool replace, std::string& error) {
    // The size goes in as the low 32 bits with a high part of 0, so it must fit a DWORD.
    UniqueHandle handle(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                             static_cast<DWORD>(size), AnsiToWide(name).c_str()));
    if (!handle) {
        error = CannotCreate(name);
        return nullptr;
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS && !replace) {
        error = AlreadyExists(name);
        return nullptr;
    }
    auto* view =
        static_cast<std::byte*>(::MapViewOfFile(handle.get(), FILE_MAP_ALL_ACCESS, 0, 0, size));
    if (view == nullptr) {
        error = "cannot map " + name + ": error " + std::to_string(::GetLastError());
        return nullptr;
    }
    return std::make_unique<CreatedMapping>(std::move(handle), view);
}

std::unique_ptr<WinGameSimulator> WinGameSimulator::Create(const WinGameLinkNames& names,
                                                           bool replace, std::string& error,
                                                           LineHandler onLine) {
    // A failed step leaves its member empty and the later ones are skipped, so `error` keeps the
    // first reason and the test of `complete` covers the whole chain.
    Objects objects;
    objects.telemetry = CreatedMapping::Create(names.telemetry, kTelemetryBytes, replace, error);
    if (objects.telemetry) {
        objects.messages = CreatedMapping::Create(names.messages, kMessageBytes, replace, error);
    }
    if (objects.messages) {
        objects.ready = CreateAutoResetEvent(names.ready, replace, error);
    }
    // "complete" comes last: its existence tells that lines are taken.
    if (objects.ready) {
        objects.complete = CreateAutoResetEvent(names.complete, replace, error);
    }
    if (!objects.complete) {
        return nullptr;
    }
    return std::make_unique<WinGameSimulator>(std::move(objects), std::move(onLine));
}

// The callback and the thread use `this`, so the members they reach must be built first: the
// mappings before the state, and the thread last.
WinGameSimulator::WinGameSimulator(Objects objects, LineHandler onLine)
    : objects_(std::move(objects)),
      state_(
          [this](const std::byte* block) {
              std::memcpy(objects_.telemetry->data(), block, kTelemetryBytes);
          },
          std::move(onLine)),
      stop_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      lineThread_([this] { takeLines(); }) {}

WinGameSimulator::~WinGameSimulator() {
    state_.stop();
    ::SetEvent(stop_.get());
    lineThread_.join();
}

void WinGameSimulator::takeLines() {
    // Stop stands first because the lowest signalled index is reported: with both set, the loop
    // ends without taking another line. A failed wait ends it too. Being auto-reset, "ready" is
    // cleared by the wait that sees it, so two signals before one wait yield one read.
    const std::array<HANDLE, 2> waitFor = {stop_.get(), objects_.ready.get()};
    while (::WaitForMultipleObjects(2, waitFor.data(), FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        state_.addLine(ReadGameLine(objects_.messages->data()));
    }
}

}  // namespace drovana::sim
