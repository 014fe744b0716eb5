#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "SimSupport.h"
#include "WinGameSimulator.h"
#include "WinSimWindow.h"

namespace drovana::sim {

// The simulator's commands, one per line, the same set as the Linux drovana-sim (see
// CommandHelp()).
class WinSimCommands {
public:
    enum class Outcome { Continue, Quit, Error };

    // `wait` pauses and returns false when the simulator is told to stop meanwhile; `print`
    // writes one output line.
    WinSimCommands(WinGameSimulator& simulator,
                   std::function<bool(std::chrono::duration<double>)> wait,
                   std::function<void(std::string_view)> print)
        : simulator_(simulator), wait_(std::move(wait)), print_(std::move(print)) {}

    // Blank lines and lines starting with "#" do nothing. On Error, `error` says what was wrong
    // and nothing has changed.
    Outcome run(std::string_view line, std::string& error);

private:
    Outcome number(std::string_view command, std::string_view argument, std::string& error);
    Outcome window(std::string_view command, std::string_view argument, std::string& error);

    WinGameSimulator& simulator_;
    std::function<bool(std::chrono::duration<double>)> wait_;
    std::function<void(std::string_view)> print_;
    std::string title_ = "Euro Truck Simulator 2";
    std::unique_ptr<WinSimWindow> window_;
};

}  // namespace drovana::sim
