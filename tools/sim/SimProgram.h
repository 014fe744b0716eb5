#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GameSimulator.h"
#include "SimScript.h"
#include "SimSupport.h"

// What the Linux and the Windows drovana-sim entries share: the start of the game link with its
// output, and the commands of the start options and of the input.
namespace drovana::sim {

// The game link under the plugin's names, each line it takes printed as "line: TEXT", and
// "ready" printed once it runs; nullptr after printing why it could not start.
std::unique_ptr<GameSimulator> StartPrintingSimulator(bool replace, StampedOutput& output);

// Runs the commands of the start options; false after printing the bad one.
bool RunStartCommands(SimScript& script, const std::vector<std::string>& commands);

// Runs one line of the input: nullopt to read on, else the exit code (0 after quit, 2 after a bad
// line of a script file). A bad line typed in is printed and passed over.
std::optional<int> RunInputLine(SimScript& script, std::string_view line, int lineNumber,
                                bool isScript);

}  // namespace drovana::sim
