/*
 * Holds the steps a simulator program is put together from: starting a simulator that prints the
 * lines it takes, running the commands given at the start, and running input line by line.
 */
#include "SimProgram.h"

#include <cstdio>

namespace drovana::sim {

// The handler keeps a reference to output and is called on the simulator's line thread, so output
// must outlive the simulator.
std::unique_ptr<GameSimulator> StartPrintingSimulator(bool replace, StampedOutput& output) {
    std::string error;
    auto simulator = GameSimulator::Create(
        GameLinkNames{}, replace, error,
        [&output](const GameLine& line) { output.print("line: " + Printable(line.text)); });
    if (!simulator) {
        std::fprintf(stderr, "drovana-sim: %s\n", error.c_str());
        return nullptr;
    }
    output.print("ready");
    return simulator;
}

// Stops at the first command that fails; those before it have already taken effect.
bool RunStartCommands(SimScript& script, const std::vector<std::string>& commands) {
    for (const std::string& command : commands) {
        std::string error;
        if (script.run(command, error) == SimScript::Outcome::Error) {
            std::fprintf(stderr, "drovana-sim: --%s\n", error.c_str());
            return false;
        }
    }
    return true;
}

// A number is the exit status to end with, nullopt means go on. Quitting gives 0; an error gives 2
// in a script, while typed input may continue after the message.
std::optional<int> RunInputLine(SimScript& script, std::string_view line, int lineNumber,
                                bool isScript) {
    std::string error;
    const auto outcome = script.run(line, error);
    if (outcome == SimScript::Outcome::Quit) {
        return 0;
    }
    if (outcome == SimScript::Outcome::Error) {
        std::fprintf(stderr, "drovana-sim: line %d: %s\n", lineNumber, error.c_str());
        if (isScript) {
            return 2;
        }
    }
    return std::nullopt;
}

}  // namespace drovana::sim
