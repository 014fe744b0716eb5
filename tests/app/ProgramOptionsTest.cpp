/*
 * Runs a table of command lines through ParseProgramOptions and compares each resulting field,
 * then checks that AsksForHelpOrVersion agrees with the parsed flags.
 */
#include "app/ProgramOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drovana {
namespace {

struct OptionsRow {
    std::vector<std::string> arguments;
    bool help;
    bool version;
    LimitSet limits;
    std::string error;
    // Has a default so that rows which name no game can leave it out.
    Game game = Game::Any;
};

TEST(ParseProgramOptions, ReadsTheGameAndLimitsAndAnswersHelpWhateverElseIsThere) {
    // A repeated option takes its last value, and a bad value leaves the default beside the error.
    // Choosing ats brings the USA limits unless --limits is given, even when it comes first.
    // Values are case-sensitive, and --gamer is not taken for --game. An error does not hide a
    // later --help.
    const OptionsRow rows[] = {
        {{}, false, false, kEuLimits, ""},
        {{"--limits", "usa"}, false, false, kUsaLimits, ""},
        {{"--limits=usa", "--limits=eu"}, false, false, kEuLimits, ""},
        {{"--limits"}, false, false, kEuLimits, "--limits takes eu or usa"},
        {{"--limits", "mph"}, false, false, kEuLimits, "--limits takes eu or usa"},
        {{"config.cfg"}, false, false, kEuLimits, "unknown argument: config.cfg"},
        {{"bogus", "--help"}, true, false, kEuLimits, "unknown argument: bogus"},
        {{"-V"}, false, true, kEuLimits, ""},
        {{"--game", "ats", "--limits", "usa"}, false, false, kUsaLimits, "", Game::Ats},
        {{"--game=ets2"}, false, false, kEuLimits, "", Game::Ets2},
        {{"--game"}, false, false, kEuLimits, "--game takes ets2 or ats"},
        {{"--game", "ETS2"}, false, false, kEuLimits, "--game takes ets2 or ats"},
        {{"--gamer=ats"}, false, false, kEuLimits, "unknown argument: --gamer=ats"},
        {{"--game", "ats"}, false, false, kUsaLimits, "", Game::Ats},
        {{"--limits", "eu", "--game", "ats"}, false, false, kEuLimits, "", Game::Ats},
    };
    for (const OptionsRow& row : rows) {
        const ProgramOptions options = ParseProgramOptions(row.arguments);
        // The rows have no names, so a failure is told by its printed arguments.
        const std::string name = ::testing::PrintToString(row.arguments);
        EXPECT_EQ(options.help, row.help) << name;
        EXPECT_EQ(options.version, row.version) << name;
        EXPECT_EQ(options.firstStartLimits, row.limits) << name;
        EXPECT_EQ(options.error, row.error) << name;
        EXPECT_EQ(options.game, row.game) << name;
        EXPECT_EQ(AsksForHelpOrVersion(row.arguments), row.help || row.version) << name;
    }
}

}  // namespace
}  // namespace drovana
