#include "app/ProgramOptions.h"

namespace drovana {

namespace {

bool IsHelp(std::string_view arg) {
    return arg == "-h" || arg == "--help";
}
bool IsVersion(std::string_view arg) {
    return arg == "-V" || arg == "--version";
}

// `--name value` or `--name=value`; false when `arg` is another option.
bool TakeValue(const std::vector<std::string>& arguments, std::size_t& i, std::string_view name,
               std::string& value) {
    const std::string& arg = arguments[i];
    if (arg == name) {
        value = i + 1 < arguments.size() ? arguments[++i] : std::string();
        return true;
    }
    if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
        return true;
    }
    return false;
}

void KeepFirstError(ProgramOptions& options, std::string error) {
    if (options.error.empty()) {
        options.error = std::move(error);
    }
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

ProgramOptions ParseProgramOptions(const std::vector<std::string>& arguments) {
    ProgramOptions options;
    bool limitsGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        std::string value;
        if (IsHelp(arg)) {
            options.help = true;
        } else if (IsVersion(arg)) {
            options.version = true;
        } else if (TakeValue(arguments, i, "--limits", value)) {
            if (value == "eu" || value == "usa") {
                options.firstStartLimits = value == "eu" ? kEuLimits : kUsaLimits;
                limitsGiven = true;
            } else {
                KeepFirstError(options, "--limits takes eu or usa");
            }
        } else if (TakeValue(arguments, i, "--game", value)) {
            if (value == "ets2" || value == "ats") {
                options.game = value;
            } else {
                KeepFirstError(options, "--game takes ets2 or ats");
            }
        } else {
            KeepFirstError(options, "unknown argument: " + arg);
        }
    }
    if (!limitsGiven && !options.game.empty()) {
        options.firstStartLimits = options.game == "ats" ? kUsaLimits : kEuLimits;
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
        "\n";
    if (!profileFolder.empty()) {
        help += "  --game ets2|ats  run in that game's profile, " + std::string(profileFolder) +
                "\n"
                "                   (made at the first start, with the game's voice pack);\n"
                "                   without it, in the current folder\n";
    } else {
        help += "  --game ets2|ats  Euro Truck Simulator 2 or American Truck Simulator\n";
    }
    help +=
        "  --limits eu|usa  the limits to begin with while there is no config.cfg yet\n"
        "                   (default: the game's, else eu)\n"
        "  -h, --help       show this help and exit\n"
        "  -V, --version    show the version and exit\n";
    return help;
}

}  // namespace drovana
