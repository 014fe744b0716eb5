/*
 * Turns the argument list into ProgramOptions in one pass from left to right, and offers a quicker
 * scan that stops at the first request for help or version. A wrong argument does not stop the
 * pass: later ones still set their fields, and the caller has to look at the error text. The help
 * text is kept here beside the options it describes.
 */
#include "app/ProgramOptions.h"

namespace drovana {

namespace {

bool IsHelp(std::string_view arg) {
    return arg == "-h" || arg == "--help";
}
bool IsVersion(std::string_view arg) {
    return arg == "-V" || arg == "--version";
}

}  // namespace

bool AsksForHelpOrVersion(const std::vector<std::string>& arguments) {
    for (const std::string& arg : arguments) {
        if (IsHelp(arg) || IsVersion(arg)) {
            return true;
        }
    }
    return false;
}

// The program's own name must not be in the list, since it would be reported as an unknown
// argument. Of several valid --limits the last one wins; of several errors the first is kept.
ProgramOptions ParseProgramOptions(const std::vector<std::string>& arguments) {
    ProgramOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (IsHelp(arg)) {
            options.help = true;
        } else if (IsVersion(arg)) {
            options.version = true;
        } else if (arg == "--limits" || arg.starts_with("--limits=")) {
            std::string value;
            if (arg != "--limits") {
                value = arg.substr(std::string_view("--limits=").size());
            } else if (i + 1 < arguments.size()) {
                // Steps over the value, so that the loop does not take "usa" in "--limits usa" for
                // an argument of its own.
                value = arguments[++i];
            }
            if (value == "eu") {
                options.firstStartLimits = kEuLimits;
            } else if (value == "usa") {
                options.firstStartLimits = kUsaLimits;
            } else if (options.error.empty()) {
                // A missing value arrives here too, as the empty string.
                options.error = "--limits takes eu or usa";
            }
        } else if (options.error.empty()) {
            options.error = "unknown argument: " + arg;
        }
    }
    return options;
}

std::string ProgramHelp() {
    return "Usage: drovana [--limits eu|usa]\n"
           "\n"
           "Drovana's window: while a game window is in front it reads the game's telemetry,\n"
           "books driving and rest and tells you the driving time left. It keeps config.cfg\n"
           "and plays the .wav files of the folder it runs in.\n"
           "\n"
           "  --limits eu|usa  the limits to begin with while there is no config.cfg yet\n"
           "                   (default: eu)\n"
           "  -h, --help       show this help and exit\n"
           "  -V, --version    show the version and exit\n";
}

}  // namespace drovana
