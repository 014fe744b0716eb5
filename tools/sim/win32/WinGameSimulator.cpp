#include "WinGameSimulator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "platform/win32/AnsiText.h"

namespace drovana::sim {
namespace {

constexpr auto kClockStep = std::chrono::milliseconds(20);

std::string AlreadyExists(const std::string& name) {
    return name +
           " already exists: the game's plugin or another drovana-sim is running (--replace "
           "takes it over)";
}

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

WinGameSimulator::WinGameSimulator(Objects objects, LineHandler onLine)
    : objects_(std::move(objects)),
      onLine_(std::move(onLine)),
      stop_(::CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    {
        const std::lock_guard lock(mutex_);
        writeTelemetryLocked();
    }
    clockThread_ = std::thread([this] { advanceClock(); });
    lineThread_ = std::thread([this] { takeLines(); });
}

WinGameSimulator::~WinGameSimulator() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ::SetEvent(stop_.get());
    changed_.notify_all();
    clockThread_.join();
    lineThread_.join();
}

void WinGameSimulator::writeTelemetryLocked() {
    WriteTelemetry(objects_.telemetry->data(), active_, clockMinutes_, speedMs_, limitMs_);
}

void WinGameSimulator::setActive(std::uint8_t active) {
    const std::lock_guard lock(mutex_);
    active_ = active;
    writeTelemetryLocked();
}

void WinGameSimulator::setClock(std::uint32_t gameMinutes) {
    const std::lock_guard lock(mutex_);
    clockMinutes_ = gameMinutes;
    rateFrom_ = Clock::now();
    writeTelemetryLocked();
}

void WinGameSimulator::setSpeedKmh(double kmh) {
    const std::lock_guard lock(mutex_);
    speedMs_ = KmhToMs(kmh);
    writeTelemetryLocked();
}

void WinGameSimulator::setLimitKmh(double kmh) {
    const std::lock_guard lock(mutex_);
    limitMs_ = KmhToMs(kmh);
    writeTelemetryLocked();
}

void WinGameSimulator::setRate(double minutesPerSecond) {
    const std::lock_guard lock(mutex_);
    rate_ = std::isfinite(minutesPerSecond) ? minutesPerSecond : 0.0;
    rateFrom_ = Clock::now();
}

std::uint32_t WinGameSimulator::clock() const {
    const std::lock_guard lock(mutex_);
    return ClockValue(clockMinutes_);
}

std::vector<WinGameLine> WinGameSimulator::lines() const {
    const std::lock_guard lock(mutex_);
    return lines_;
}

bool WinGameSimulator::waitForLines(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return lines_.size() >= count; });
}

void WinGameSimulator::advanceClock() {
    std::unique_lock lock(mutex_);
    while (!changed_.wait_for(lock, kClockStep, [this] { return stopping_; })) {
        if (rate_ == 0.0) {
            continue;
        }
        const Clock::time_point now = Clock::now();
        clockMinutes_ += rate_ * std::chrono::duration<double>(now - rateFrom_).count();
        clockMinutes_ = std::max(clockMinutes_, 0.0);
        rateFrom_ = now;
        writeTelemetryLocked();
    }
}

void WinGameSimulator::takeLines() {
    const std::array<HANDLE, 2> waitFor = {stop_.get(), objects_.ready.get()};
    while (::WaitForMultipleObjects(2, waitFor.data(), FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        WinGameLine line{std::chrono::duration<double>(Clock::now() - startedAt_).count(),
                         ReadGameLine(objects_.messages->data())};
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
