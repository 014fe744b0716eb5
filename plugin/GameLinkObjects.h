#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/GameLinkLayout.h"

// The operating system's side of the plugin: the game link's four named objects, the worker
// thread and its clock. One implementation per system, picked by the build. Neither class
// releases anything when destroyed: they live in static storage, and a join or unlink while the
// game's process exits without a shutdown could hang it. Shutdown releases them.
//
// Every member starts as zero, so that the plugin's whole state lies in .bss.
namespace drovana::plugin {

using gamelink::kTelemetryBlockBytes;

struct ErrorText {
    char text[256] = {};
};

enum class LineSignal { Signalled, TimedOut, Failed };

// Raised by shutdown to end the worker. A rest ends as soon as it is raised where the system
// allows (Linux); elsewhere it ends at its time.
class StopSignal {
public:
    void raise();
    void lower() { raised_.store(0, std::memory_order_relaxed); }
    bool raised() const { return raised_.load(std::memory_order_acquire) != 0; }
    void rest(std::uint32_t milliseconds);

private:
    std::atomic<std::uint32_t> raised_{0};
};

class GameLinkObjects {
public:
    GameLinkObjects() = default;
    GameLinkObjects(const GameLinkObjects&) = delete;
    GameLinkObjects& operator=(const GameLinkObjects&) = delete;

    // Creates the telemetry block, the message block and both signals, zero-filled, their space
    // reserved, and empty. Leftovers of this user's crashed game are taken over; an object of
    // another user is never used. On failure nothing stays made and `error` says why.
    bool create(ErrorText& error);
    // Removes (or closes) every object made; an object that stands at one of the names but is not
    // the one made here (a game started since took the names over) stays.
    void destroy();

    bool created() const { return telemetry_.handle != 0; }
    // A line for the game log about a second game link beside the first (Windows under Wine:
    // the Linux objects), empty when there is none to tell; `warning` when it could not be made.
    const char* note(bool& warning) const;
    // Writes the whole telemetry block of kTelemetryBlockBytes. Nothing another process does to
    // the block (shrinking it, filling the file system) can make this fault; such a write is
    // lost, and the next whole one mends the block.
    void writeTelemetry(const unsigned char* block);
    // Copies the message block's kMessageBlockBytes; false when the block is not whole.
    bool readMessages(unsigned char* block);
    // Waits up to `timeoutMs` for Drovana's "a line has been written", or until `stop` is
    // raised; a signal already waiting is taken at once.
    LineSignal waitForLine(std::uint32_t timeoutMs, StopSignal& stop);

private:
    struct Object {
        std::intptr_t handle;  // Linux: the descriptor + 1; Windows: the handle; 0 for none
        void* view;            // Windows: the block's view
        std::uint64_t device;  // Linux: the file made, so that only it is removed
        std::uint64_t inode;
    };
    Object telemetry_{};
    Object messages_{};
    Object ready_{};
    Object complete_{};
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

// A clock that setting the system's time does not move, in milliseconds.
std::uint64_t MonotonicMilliseconds();

}  // namespace drovana::plugin
