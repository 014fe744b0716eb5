#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/GameLinkLayout.h"

// The operating system's side of the plugin: the game link's four named objects and the worker
// thread. One implementation per system, picked by the build. Neither class releases anything
// when destroyed: they live in static storage, and a join or unlink while the game's process
// exits without a shutdown could hang it. Shutdown releases them.
namespace drovana::plugin {

using gamelink::kTelemetryBlockBytes;

struct ErrorText {
    char text[256] = {};
};

enum class LineSignal { Signalled, TimedOut, Failed };

class GameLinkObjects {
public:
    GameLinkObjects() = default;
    GameLinkObjects(const GameLinkObjects&) = delete;
    GameLinkObjects& operator=(const GameLinkObjects&) = delete;

    // Creates the telemetry block, the message block and both signals, zero-filled and empty.
    // Leftovers of this user's crashed game are taken over; an object of another user is never
    // used. On failure nothing stays made and `error` says why.
    bool create(ErrorText& error);
    // Removes (or closes) every object made; harmless when none is.
    void destroy();

    // A line for the game log about a second game link beside the first (Windows under Wine:
    // the Linux objects), empty when there is none to tell; `warning` when it could not be made.
    const char* note(bool& warning) const;

    unsigned char* telemetry() const { return telemetry_; }
    // Game thread: the telemetry block has been written.
    void telemetryWritten();
    // The message block that the last signal was for.
    const unsigned char* messages() const { return lineBlock_; }
    // Waits up to `timeoutMs` for Drovana's "a line has been written".
    LineSignal waitForLine(std::uint32_t timeoutMs);

private:
    unsigned char* telemetry_ = nullptr;
    unsigned char* messages_ = nullptr;  // kMessageBlockBytes
    const unsigned char* lineBlock_ = nullptr;
    [[maybe_unused]] void* telemetryHandle_ = nullptr;  // the mapping's handle, where there is one
    [[maybe_unused]] void* messagesHandle_ = nullptr;
    void* ready_ = nullptr;
    void* complete_ = nullptr;
};

class WorkerThread {
public:
    using Body = void (*)(void* argument);

    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    bool start(Body body, void* argument);
    // Waits for the body to return; harmless when no thread runs.
    void join();

private:
    Body body_ = nullptr;
    void* argument_ = nullptr;
    std::uintptr_t handle_ = 0;
    bool running_ = false;
};

}  // namespace drovana::plugin
