/*
 * Turns text and plain values into the forms the simulator hands on. Options become script
 * commands, script lines become a command and its argument, clock and speed values become block
 * fields, and the bytes of a game line become printable text. Start values such as a speed are not
 * checked while the options are read; they travel on as command text for the script runner. Only
 * StampedOutput has state, a start time and a mutex; the other functions depend on their arguments
 * alone.
 */
#include "SimSupport.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace drovana::sim {
namespace {

// The lines of the usage text for the options both simulators have.
constexpr std::string_view kSharedOptionsHelp =
    "  --window        show the game window (\"Euro Truck Simulator 2\") and focus it\n"
    "  --title TEXT    show the game window with this title\n"
    "  --active N, --clock N, --speed KMH, --limit KMH, --rate R\n"
    "                  start values, as the commands of the same name\n"
    "  --help          show this text\n"
    "  --version       show the version\n"
    "\n"
    "Output, one line each, flushed: \"[SECONDS] ready\" once the objects exist,\n"
    "\"[SECONDS] line: TEXT\" for every game line (control characters and \\ written as \\xNN),\n";

}  // namespace

// Clamps before the cast, because converting a double outside the range of the target type is
// undefined. 12.9 gives 12, -0.5 is floored to -1 and gives 0, and 5e9 gives 4294967295.
std::uint32_t ClockValue(double minutes) {
    constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(std::clamp(std::floor(minutes), 0.0, kMax));
}

// 1 m/s is 3.6 km/h, so 90 becomes 25. The sign is kept: nothing is clamped here.
float KmhToMs(double kmh) {
    return static_cast<float>(kmh / 3.6);
}

// Expects both speeds in m/s already, so callers convert with KmhToMs first. The block needs room
// for kTelemetryBytes.
void WriteTelemetry(std::byte* block, std::uint8_t active, double clockMinutes, float speedMs,
                    float limitMs) {
    gamelink::EncodeTelemetry(
        {.flag = active, .clock = ClockValue(clockMinutes), .speed = speedMs, .limit = limitMs},
        block);
}

// Copies by the decoded length and not up to a zero byte, so zero bytes inside the text are kept.
// The result owns its bytes, and the caller may reuse the block.
std::string ReadGameLine(const std::byte* block) {
    return std::string(reinterpret_cast<const char*>(block + gamelink::kLineTextOffset),
                       gamelink::DecodeLineLength(block));
}

std::string_view CommandHelp() {
    return "Commands (one per line; blank lines and lines starting with # are skipped):\n"
           "  active N      the flag at offset 0 (0 to 255; nonzero: Drovana books the minutes)\n"
           "  clock N       the game clock in minutes (0 to 4294967295)\n"
           "  speed KMH     the truck's speed in km/h (written as m/s)\n"
           "  limit KMH     the speed limit in km/h, 0 for none\n"
           "  rate R        advance the clock by R game minutes per real second (0 stops it;\n"
           "                the clock runs whatever the flag says)\n"
           "  wait SECONDS  pause the script\n"
           "  title TEXT    show the game window with this title (it takes the focus)\n"
           "  show          show the game window again and give it the focus\n"
           "  focus         give the game window the focus\n"
           "  hide          hide the game window\n"
           "  echo TEXT     print \"echo: TEXT\" (to see how far a script has run)\n"
           "  quit          remove the game objects and end\n";
}

// Reads from left to right and ends at the first --help, --version or bad option, so what follows
// that one is not looked at. exitCode is written only when nullopt is returned.
std::optional<SimOptions> ParseSimOptions(int argc, char** argv, std::string_view usageStart,
                                          std::string_view usageEnd, int& exitCode) {
    SimOptions options;
    // Skips the program name, so argc must be at least 1. The views point into argv.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // An option that needs a value but stands last matches no branch below and ends up in the
        // error branch as incomplete. A value is taken whatever it looks like: "--title --stay"
        // asks for the title "--stay".
        const bool hasValue = i + 1 < args.size();
        if (arg == "--help") {
            for (const std::string_view part : {usageStart, kSharedOptionsHelp, usageEnd}) {
                std::fputs(std::string(part).c_str(), stdout);
            }
            std::fputs(std::string(CommandHelp()).c_str(), stdout);
            exitCode = 0;
            return std::nullopt;
        }
        if (arg == "--version") {
            std::fputs("drovana-sim " DROVANA_VERSION "\n", stdout);
            exitCode = 0;
            return std::nullopt;
        }
        if (arg == "--stay") {
            options.stay = true;
        } else if (arg == "--replace") {
            options.replace = true;
        } else if (arg == "--window") {
            // Start commands keep the order of the command line, so of two options that set the
            // same value the later one wins.
            options.startCommands.emplace_back("show");
        } else if (arg == "--script" && hasValue) {
            // The increment steps over the value, which would otherwise be read as the next
            // option.
            options.scriptPath = args[++i];
        } else if ((arg == "--title" || arg == "--active" || arg == "--clock" || arg == "--speed" ||
                    arg == "--limit" || arg == "--rate") &&
                   hasValue) {
            // The same text as the command of that name.
            options.startCommands.push_back(std::string(arg.substr(2)) + " " +
                                            std::string(args[++i]));
        } else {
            std::fprintf(stderr, "drovana-sim: unknown or incomplete option '%.*s' (see --help)\n",
                         static_cast<int>(arg.size()), arg.data());
            exitCode = 2;
            return std::nullopt;
        }
    }
    return options;
}

// Returns a view into the given text, so that text must outlive it. In "  ab " the first kept
// index is 2 and the last is 3, which gives a length of 2.
std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// "title  My Game " gives the command "title" and the argument "My Game"; inner spaces of the
// argument stay. Both are views into the caller's line.
std::optional<CommandLine> SplitCommandLine(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() == '#') {
        return std::nullopt;
    }
    const auto space = line.find_first_of(" \t");
    // Without a blank, substr(0, npos) takes the whole line as the command. The argument needs its
    // own case, since substr(npos) would throw.
    return CommandLine{line.substr(0, space), space == std::string_view::npos
                                                  ? std::string_view()
                                                  : Trim(line.substr(space))};
}

// The backslash is escaped too, so that an escape in the output can be told from the same
// characters sent by the game: a line break prints as \x0A, while a sent "\x0A" prints as \x5Cx0A.
std::string Printable(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would compare as negative and be escaped, which
        // would break up UTF-8 text.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

void StampedOutput::print(std::string_view text) {
    // Taken before the lock, so the stamp tells when print was called, not when it got its turn.
    // Lines from two threads can therefore appear with stamps slightly out of order.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const std::lock_guard lock(mutex_);
    std::printf("[%.3f] %.*s\n", seconds, static_cast<int>(text.size()), text.data());
    std::fflush(stdout);
}

}  // namespace drovana::sim
