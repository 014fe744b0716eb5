/*
 * Turns the command line into a ProgramOptions and writes the help text. ParseProgramOptions walks
 * the arguments once: IsHelp, IsVersion and TakesValue decide what an argument is, OptionValue
 * fetches its value, and NoteError keeps a wrong use in the result instead of throwing. The
 * parsing goes on after an error, so the caller has to look at the error text before it uses the
 * rest.
 */
#include "app/ProgramOptions.h"

#include <optional>
#include <utility>

namespace drovana {

namespace {

bool IsHelp(std::string_view arg) {
    return arg == "-h" || arg == "--help";
}
bool IsVersion(std::string_view arg) {
    return arg == "-V" || arg == "--version";
}

// "--name value" or "--name=value".
bool TakesValue(std::string_view arg, std::string_view option) {
    // The "=" must follow the name directly: "--game=ats" matches, while "--games" does not and
    // ends up as an unknown argument.
    return arg == option || (arg.starts_with(option) && arg.substr(option.size()).starts_with('='));
}

// The value of the option at `i`, moving `i` past a value given as the next argument; empty
// when there is none.
std::string OptionValue(const std::vector<std::string>& arguments, std::size_t& i,
                        std::string_view option) {
    const std::string& arg = arguments[i];
    if (arg != option) {
        // The extra 1 skips the "="; "--limits=" gives an empty value, which the parser reports as
        // wrong use.
        return arg.substr(option.size() + 1);
    }
    // Moving `i` here keeps the caller's loop from reading the value as an argument of its own.
    // The next argument is taken whatever it looks like, so in "--game --limits" the second word
    // is the value of the first.
    return i + 1 < arguments.size() ? arguments[++i] : std::string();
}

// The first wrong use is the one reported.
void NoteError(ProgramOptions& options, std::string error) {
    if (options.error.empty()) {
        options.error = std::move(error);
    }
}

}  // namespace

// Looks for the flags without parsing, so a wrong argument beside "--help" does not hide the
// request.
bool AsksForHelpOrVersion(const std::vector<std::string>& arguments) {
    for (const std::string& arg : arguments) {
        if (IsHelp(arg) || IsVersion(arg)) {
            return true;
        }
    }
    return false;
}

ProgramOptions ParseProgramOptions(const std::vector<std::string>& arguments) {
    ProgramOptions options;
    bool limitsGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (IsHelp(arg)) {
            options.help = true;
        } else if (IsVersion(arg)) {
            options.version = true;
        } else if (TakesValue(arg, "--game")) {
            const std::string value = OptionValue(arguments, i, "--game");
            if (const std::optional<Game> game = GameNamed(value)) {
                options.game = *game;
            } else {
                NoteError(options, "--game takes ets2 or ats");
            }
        } else if (TakesValue(arg, "--limits")) {
            const std::string value = OptionValue(arguments, i, "--limits");
            if (value == "eu" || value == "usa") {
                // A later --limits replaces an earlier one.
                options.firstStartLimits = value == "eu" ? kEuLimits : kUsaLimits;
                limitsGiven = true;
            } else {
                NoteError(options, "--limits takes eu or usa");
            }
        } else {
            NoteError(options, "unknown argument: " + arg);
        }
    }
    // Decided after the loop so that the order of the options does not matter: "--limits eu --game
    // ats" keeps the EU limits, "--game ats" alone gets the USA ones.
    if (!limitsGiven && options.game != Game::Any) {
        options.firstStartLimits = options.game == Game::Ats ? kUsaLimits : kEuLimits;
    }
    return options;
}

std::string ProgramHelp(std::string_view profileFolder) {
    std::string help =
        "Usage: drovana [--game ets2|ats] [--limits eu|usa]\n"
        "\n"
        "Drovana's window: while a game window is in front it reads the game's telemetry,\n"
        "books driving and rest and tells you the driving time left. It keeps config.cfg\n"
        "and plays the .wav files of the folder it runs in.\n"
        "\n"
        "  --game ets2|ats  count only the windows of Euro Truck Simulator 2 or of American\n"
        "                   Truck Simulator (default: both games)\n";
    if (!profileFolder.empty()) {
        help += "                   and run in that game's profile, " + std::string(profileFolder) +
                "\n"
                "                   (made at the first start, with the game's voice pack)\n";
    }
    help +=
        "  --limits eu|usa  the limits to begin with while there is no config.cfg yet\n"
        "                   (default: the game's, else eu)\n"
        "  -h, --help       show this help and exit\n"
        "  -V, --version    show the version and exit\n";
    return help;
}

}  // namespace drovana
