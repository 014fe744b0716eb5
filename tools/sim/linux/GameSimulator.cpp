/*
 * Plays the game's end of the link with POSIX objects. Telemetry goes out through the publish
 * callback given to state_, while a thread of its own waits on the "ready" semaphore, copies the
 * message block and passes its text to state_. Both threads use the objects, so they must have
 * ended before the objects are destroyed.
 */
#include "GameSimulator.h"

#include <semaphore.h>

#include <array>
#include <ctime>

#include "SimObjects.h"

namespace drovana::sim {
namespace {

constexpr long kLineWaitNanoseconds = 50'000'000;  // how often the line taker checks for stop

timespec DeadlineIn(long nanoseconds) {
    timespec deadline{};
    ::clock_gettime(CLOCK_REALTIME, &deadline);  // sem_timedwait counts on the real-time clock
    // The sum can pass one second, and sem_timedwait refuses a nanosecond part of 1'000'000'000 or
    // more. 980'000'000 plus 50'000'000 carries one second and leaves 30'000'000.
    deadline.tv_nsec += nanoseconds;
    deadline.tv_sec += deadline.tv_nsec / 1'000'000'000L;
    deadline.tv_nsec %= 1'000'000'000L;
    return deadline;
}

}  // namespace

struct GameSimulator::Objects {
    std::unique_ptr<CreatedSharedMemory> telemetry;
    std::unique_ptr<CreatedSharedMemory> messages;
    std::unique_ptr<CreatedSemaphore> complete;
    std::unique_ptr<CreatedSemaphore> ready;
};

// Each step runs only if the one before it succeeded, so `error` keeps the first failure.
// Returning nullptr destroys the objects made so far, which removes their names again.
std::unique_ptr<GameSimulator> GameSimulator::Create(const GameLinkNames& names, bool replace,
                                                     std::string& error, LineHandler onLine) {
    auto objects = std::make_unique<Objects>();
    objects->telemetry =
        CreatedSharedMemory::Create(names.telemetry, kTelemetryBytes, replace, error);
    if (objects->telemetry) {
        objects->messages =
            CreatedSharedMemory::Create(names.messages, kMessageBytes, replace, error);
    }
    if (objects->messages) {
        objects->ready = CreatedSemaphore::Create(names.ready, replace, error);
    }
    // "complete" comes last: its existence tells that lines are taken.
    if (objects->ready) {
        objects->complete = CreatedSemaphore::Create(names.complete, replace, error);
    }
    if (!objects->complete) {
        return nullptr;
    }
    return std::make_unique<GameSimulator>(std::move(objects), std::move(onLine));
}

// state_ publishes during its own construction and takeLines uses both other members, so the class
// must declare objects_ first, then state_, then lineThread_.
GameSimulator::GameSimulator(std::unique_ptr<Objects> objects, LineHandler onLine)
    : objects_(std::move(objects)),
      state_([this](const std::byte* block) { objects_->telemetry->write(block, kTelemetryBytes); },
             std::move(onLine)),
      lineThread_([this] { takeLines(); }) {}

GameSimulator::~GameSimulator() {
    // Must precede the join: takeLines returns only once it sees the stop flag, at the latest
    // after about one line wait.
    state_.stop();
    lineThread_.join();
}

void GameSimulator::takeLines() {
    sem_t* ready = objects_->ready->get();
    for (;;) {
        if (state_.stopping()) {
            return;
        }
        // The deadline is a point in time, not a duration, so every round needs a new one.
        const timespec deadline = DeadlineIn(kLineWaitNanoseconds);
        if (::sem_timedwait(ready, &deadline) != 0) {
            continue;  // time-out or signal: look at the stop flag again
        }
        std::array<std::byte, kMessageBytes> block{};
        if (objects_->messages->read(block.data(), block.size())) {
            state_.addLine(ReadGameLine(block.data()));
        }
    }
}

}  // namespace drovana::sim
