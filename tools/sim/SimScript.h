#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "GameSimulator.h"
#include "SimSupport.h"
#include "SimWindow.h"

namespace drovana::sim {

inline constexpr std::string_view kDefaultWindowTitle = "Euro Truck Simulator 2";

// What the script runner needs from its surroundings.
struct ScriptHooks {
    // Waits; false when the simulator is told to stop meanwhile.
    std::function<bool(std::chrono::duration<double>)> wait;
    // Writes one output line (the runner adds nothing; the caller stamps it).
    std::function<void(std::string_view)> print;
    std::string displayName;  // for the window; empty: $DISPLAY
};

// Runs simulator commands, one per line (see CommandHelp()).
class SimScript {
public:
    enum class Outcome { Continue, Quit, Error };

    SimScript(GameSimulator& simulator, ScriptHooks hooks)
        : simulator_(simulator), hooks_(std::move(hooks)) {}

    // Runs one command line; blank lines and lines starting with "#" do nothing. On Error,
    // `error` says what was wrong and nothing has changed.
    Outcome run(std::string_view line, std::string& error);

private:
    bool ensureWindow(std::string& error);

    GameSimulator& simulator_;
    ScriptHooks hooks_;
    std::string title_{kDefaultWindowTitle};
    std::unique_ptr<SimWindow> window_;
};

}  // namespace drovana::sim
