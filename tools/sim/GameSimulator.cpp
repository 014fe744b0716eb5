/*
 * Plays the game's side of the link with two threads: one moves the game clock and rewrites the
 * telemetry block, the other takes a line from the message block each time "ready" is posted. The
 * setters change values under mutex_ and write the block before letting go, so the clock thread
 * cannot write in between. The condition variable changed_ serves both the stop request and the
 * arrival of lines, so its waiters test their own condition.
 */
#include "GameSimulator.h"

#include <semaphore.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <limits>

namespace drovana::sim {
namespace {

constexpr auto kClockStep = std::chrono::milliseconds(20);
constexpr long kLineWaitNanoseconds = 50'000'000;  // how often the line taker checks for stop

timespec DeadlineIn(long nanoseconds) {
    timespec deadline{};
    ::clock_gettime(CLOCK_REALTIME, &deadline);  // sem_timedwait counts on the real-time clock
    // sem_timedwait rejects a nanosecond part of a full second or more, so the excess is carried
    // over: 980,000,000 + 50,000,000 becomes one more second and 30,000,000.
    deadline.tv_nsec += nanoseconds;
    deadline.tv_sec += deadline.tv_nsec / 1'000'000'000L;
    deadline.tv_nsec %= 1'000'000'000L;
    return deadline;
}

}  // namespace

GameLinkNames GameLinkNames::WithSuffix(std::string_view suffix) {
    GameLinkNames names;
    for (std::string* name : {&names.telemetry, &names.messages, &names.complete, &names.ready}) {
        *name += suffix;
    }
    return names;
}

std::unique_ptr<GameSimulator> GameSimulator::Create(const GameLinkNames& names, bool replace,
                                                     std::string& error, LineHandler onLine) {
    // Each object is made only if the one before it succeeded, so error keeps the first failure
    // and the check of "complete" covers them all. On failure this local takes the objects already
    // made with it.
    Objects objects;
    objects.telemetry =
        CreatedSharedMemory::Create(names.telemetry, kTelemetryBytes, replace, error);
    if (objects.telemetry) {
        objects.messages =
            CreatedSharedMemory::Create(names.messages, kMessageBytes, replace, error);
    }
    if (objects.messages) {
        objects.ready = CreatedSemaphore::Create(names.ready, replace, error);
    }
    // "complete" comes last: its existence tells that lines are taken.
    if (objects.ready) {
        objects.complete = CreatedSemaphore::Create(names.complete, replace, error);
    }
    if (!objects.complete) {
        return nullptr;
    }
    return std::make_unique<GameSimulator>(std::move(objects), std::move(onLine));
}

GameSimulator::GameSimulator(Objects objects, LineHandler onLine)
    : objects_(std::move(objects)), onLine_(std::move(onLine)) {
    {
        // The block gets its starting values before either thread runs.
        const std::lock_guard lock(mutex_);
        writeTelemetryLocked();
    }
    clockThread_ = std::thread([this] { advanceClock(); });
    lineThread_ = std::thread([this] { takeLines(); });
}

GameSimulator::~GameSimulator() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the mutex so that the clock thread cannot miss it between testing the flag and
        // going to sleep. The line thread waits on the semaphore instead, and may need up to 50 ms
        // to notice.
        stopping_ = true;
    }
    changed_.notify_all();
    clockThread_.join();
    lineThread_.join();
}

// The caller must hold mutex_.
void GameSimulator::writeTelemetryLocked() {
    WriteTelemetry(objects_.telemetry->data(), active_, clockMinutes_, speedMs_, limitMs_);
}

void GameSimulator::setActive(std::uint8_t active) {
    const std::lock_guard lock(mutex_);
    active_ = active;
    writeTelemetryLocked();
}

void GameSimulator::setClock(std::uint32_t gameMinutes) {
    const std::lock_guard lock(mutex_);
    clockMinutes_ = gameMinutes;
    // Starts counting from now; otherwise the next step would add time that passed before the
    // clock was set.
    rateFrom_ = Clock::now();
    writeTelemetryLocked();
}

void GameSimulator::setSpeedKmh(double kmh) {
    const std::lock_guard lock(mutex_);
    speedMs_ = KmhToMs(kmh);
    writeTelemetryLocked();
}

void GameSimulator::setLimitKmh(double kmh) {
    const std::lock_guard lock(mutex_);
    limitMs_ = KmhToMs(kmh);
    writeTelemetryLocked();
}

void GameSimulator::setRate(double minutesPerSecond) {
    const std::lock_guard lock(mutex_);
    // An infinite or NaN rate would spoil the clock for good, so it stops the clock instead.
    rate_ = std::isfinite(minutesPerSecond) ? minutesPerSecond : 0.0;
    // advanceClock leaves rateFrom_ alone while the rate is 0. Without this line, a pause of 10 s
    // followed by a rate of 2 would jump the clock by 20 minutes.
    rateFrom_ = Clock::now();
}

std::uint32_t GameSimulator::clock() const {
    const std::lock_guard lock(mutex_);
    return ClockValue(clockMinutes_);
}

double GameSimulator::secondsSinceStart() const {
    return std::chrono::duration<double>(Clock::now() - startedAt_).count();
}

std::vector<GameLine> GameSimulator::lines() const {
    const std::lock_guard lock(mutex_);
    return lines_;
}

// Counts all lines taken so far, not just new ones, so it returns at once if enough are already
// there.
bool GameSimulator::waitForLines(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return lines_.size() >= count; });
}

void GameSimulator::advanceClock() {
    std::unique_lock lock(mutex_);
    while (!changed_.wait_for(lock, kClockStep, [this] { return stopping_; })) {
        if (rate_ == 0.0) {
            continue;
        }
        const Clock::time_point now = Clock::now();
        // Uses the time measured, not the nominal 20 ms, so late wake-ups lose nothing. Fractions
        // add up: at a rate of 1 a step is about 0.02 minutes. With a negative rate the clock
        // stops at 0.
        clockMinutes_ += rate_ * std::chrono::duration<double>(now - rateFrom_).count();
        clockMinutes_ = std::max(clockMinutes_, 0.0);
        rateFrom_ = now;
        writeTelemetryLocked();
    }
}

void GameSimulator::takeLines() {
    sem_t* ready = objects_.ready->get();
    for (;;) {
        {
            const std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
        }
        const timespec deadline = DeadlineIn(kLineWaitNanoseconds);
        if (::sem_timedwait(ready, &deadline) != 0) {
            continue;  // time-out or signal: look at the stop flag again
        }
        GameLine line{secondsSinceStart(), ReadGameLine(objects_.messages->data())};
        // The handler runs on this thread without the mutex, so it may call clock() or lines().
        // The line is stored only afterwards, so once waitForLines has seen it, its handler has
        // finished.
        if (onLine_) {
            onLine_(line);
        }
        {
            const std::lock_guard lock(mutex_);
            lines_.push_back(std::move(line));
        }
        changed_.notify_all();
    }
}

}  // namespace drovana::sim
