#pragma once

#include <cstdint>
#include <string_view>

// What the simulator's commands move, the same on Linux and Windows.
namespace drovana::sim {

// The game's telemetry values.
class SimGameControls {
public:
    SimGameControls() = default;
    SimGameControls(const SimGameControls&) = delete;
    SimGameControls& operator=(const SimGameControls&) = delete;
    virtual ~SimGameControls() = default;

    virtual void setActive(std::uint8_t active) = 0;
    virtual void setClock(std::uint32_t gameMinutes) = 0;
    virtual void setSpeedKmh(double kmh) = 0;  // written as m/s, 32-bit float
    virtual void setLimitKmh(double kmh) = 0;
    // Game minutes per real second; 0 stops the clock.
    virtual void setRate(double minutesPerSecond) = 0;
};

// The game's window.
class SimWindowControls {
public:
    SimWindowControls() = default;
    SimWindowControls(const SimWindowControls&) = delete;
    SimWindowControls& operator=(const SimWindowControls&) = delete;
    virtual ~SimWindowControls() = default;

    virtual void setTitle(std::string_view title) = 0;
    virtual void show() = 0;   // shows it again (if hidden) and gives it the focus
    virtual void focus() = 0;  // nothing while hidden
    virtual void hide() = 0;
};

}  // namespace drovana::sim
