#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "SimControls.h"

namespace drovana::sim {

inline constexpr std::string_view kDefaultWindowTitle = "Euro Truck Simulator 2";

// What the script runner needs from its surroundings.
struct ScriptHooks {
    // Waits; false when the simulator is told to stop meanwhile.
    std::function<bool(std::chrono::duration<double>)> wait;
    // Writes one output line (the runner adds nothing; the caller stamps it).
    std::function<void(std::string_view)> print;
    // Opens and shows the game window; nullptr and a reason in `error` when it cannot.
    std::function<std::unique_ptr<SimWindowControls>(std::string_view title, std::string& error)>
        openWindow;
};

// Runs simulator commands, one per line (see CommandHelp()), for both simulators.
class SimScript {
public:
    enum class Outcome { Continue, Quit, Error };

    SimScript(SimGameControls& game, ScriptHooks hooks) : game_(game), hooks_(std::move(hooks)) {}

    // Runs one command line; blank lines and lines starting with "#" do nothing. On Error,
    // `error` says what was wrong and nothing has changed.
    Outcome run(std::string_view line, std::string& error);

private:
    bool ensureWindow(std::string& error);

    SimGameControls& game_;
    ScriptHooks hooks_;
    std::string title_{kDefaultWindowTitle};
    std::unique_ptr<SimWindowControls> window_;
};

}  // namespace drovana::sim
