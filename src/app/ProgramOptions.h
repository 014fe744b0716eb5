#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gamelink/ForegroundGameCheck.h"
#include "tacho/TachoSettings.h"

namespace drovana {

// The window program's command line: drovana [--game ets2|ats] [--limits eu|usa] | --help |
// --version.
struct ProgramOptions {
    bool help = false;
    bool version = false;
    Game game = Game::Any;                  // the game whose windows count
    LimitSet firstStartLimits = kEuLimits;  // the game's unless --limits says otherwise
    std::string error;                      // wrong usage; the program then says so and ends
};

ProgramOptions ParseProgramOptions(const std::vector<std::string>& arguments);

// Whether the command line asks only for the help or the version: answered before any window
// system is touched.
bool AsksForHelpOrVersion(const std::vector<std::string>& arguments);

// The help text; `profileFolder` is where the program itself keeps a game's profile (with GAME
// for the game), empty where a launcher chooses the folder.
std::string ProgramHelp(std::string_view profileFolder = {});

}  // namespace drovana
