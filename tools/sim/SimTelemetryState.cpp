/*
 * Keeps the values the game would publish and the lines it has received, all under one mutex. The
 * setters for flag, clock, speed and limit change a field and publish the whole block before they
 * unlock, so blocks go out in the order of the changes; the clock thread does the same while a
 * rate is set. Stopping and new lines share one condition variable, so each waiter checks its own
 * condition.
 */
#include "SimTelemetryState.h"

#include <algorithm>
#include <cmath>

#include "SimSupport.h"

namespace drovana::sim {
namespace {

// Sets how often a running clock is published, not how fast it runs: advanceClock measures the
// time that really passed.
constexpr auto kClockStep = std::chrono::milliseconds(20);

}  // namespace

// Calls publish before it returns, so whatever publish uses must exist by then. The thread starts
// last, once the first block is out.
SimTelemetryState::SimTelemetryState(Publish publish, LineHandler onLine)
    : publish_(std::move(publish)), onLine_(std::move(onLine)) {
    {
        const std::lock_guard lock(mutex_);
        writeTelemetryLocked();
    }
    clockThread_ = std::thread([this] { advanceClock(); });
}

SimTelemetryState::~SimTelemetryState() {
    stop();
}

// May be called again, as the destructor does: the second call finds no thread to join. The flag
// changes under the mutex, so the clock thread cannot miss the wake-up between its check and its
// wait.
void SimTelemetryState::stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (clockThread_.joinable()) {
        clockThread_.join();
    }
}

bool SimTelemetryState::stopping() const {
    const std::lock_guard lock(mutex_);
    return stopping_;
}

// The caller holds mutex_. publish_ runs under it too and must not call back into this object,
// since the mutex is not recursive.
void SimTelemetryState::writeTelemetryLocked() {
    WriteTelemetry(block_.data(), active_, clockMinutes_, speedMs_, limitMs_);
    publish_(block_.data());
}

void SimTelemetryState::setActive(std::uint8_t active) {
    const std::lock_guard lock(mutex_);
    active_ = active;
    writeTelemetryLocked();
}

void SimTelemetryState::setClock(std::uint32_t gameMinutes) {
    const std::lock_guard lock(mutex_);
    clockMinutes_ = gameMinutes;
    // Without this, a running clock would add the time that passed before the new value was set.
    rateFrom_ = Clock::now();
    writeTelemetryLocked();
}

void SimTelemetryState::setSpeedKmh(double kmh) {
    const std::lock_guard lock(mutex_);
    speedMs_ = KmhToMs(kmh);
    writeTelemetryLocked();
}

void SimTelemetryState::setLimitKmh(double kmh) {
    const std::lock_guard lock(mutex_);
    limitMs_ = KmhToMs(kmh);
    writeTelemetryLocked();
}

// Publishes nothing, because the rate is not part of the block. rateFrom_ stands still while the
// rate is 0, so it must restart here: after 60 idle seconds, a rate of 2 would otherwise jump the
// clock by 120 minutes.
void SimTelemetryState::setRate(double minutesPerSecond) {
    const std::lock_guard lock(mutex_);
    rate_ = std::isfinite(minutesPerSecond) ? minutesPerSecond : 0.0;
    rateFrom_ = Clock::now();
}

std::uint32_t SimTelemetryState::clock() const {
    const std::lock_guard lock(mutex_);
    return ClockValue(clockMinutes_);
}

double SimTelemetryState::secondsSinceStart() const {
    return std::chrono::duration<double>(Clock::now() - startedAt_).count();
}

void SimTelemetryState::addLine(std::string text) {
    GameLine line{secondsSinceStart(), std::move(text)};
    if (onLine_) {
        // Runs before the line is stored, so a line counted by waitForLines has already been
        // through the handler.
        onLine_(line);
    }
    {
        const std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    changed_.notify_all();
}

std::vector<GameLine> SimTelemetryState::lines() const {
    const std::lock_guard lock(mutex_);
    return lines_;
}

// Counts all lines since the start, not those since the call.
bool SimTelemetryState::waitForLines(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return lines_.size() >= count; });
}

void SimTelemetryState::advanceClock() {
    std::unique_lock lock(mutex_);
    // Sleeps with the mutex released and leaves the loop only on stop. A notification for a new
    // line finds the condition false and does not cut the step short.
    while (!changed_.wait_for(lock, kClockStep, [this] { return stopping_; })) {
        if (rate_ == 0.0) {
            continue;
        }
        const Clock::time_point now = Clock::now();
        // At a rate of 60, a step of 20 ms adds 1.2 minutes. The fraction stays in clockMinutes_,
        // so short steps add up though the block holds whole minutes.
        clockMinutes_ += rate_ * std::chrono::duration<double>(now - rateFrom_).count();
        // A negative rate runs the clock backwards, down to 0.
        clockMinutes_ = std::max(clockMinutes_, 0.0);
        rateFrom_ = now;
        writeTelemetryLocked();
    }
}

}  // namespace drovana::sim
