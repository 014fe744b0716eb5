#pragma once

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/GameLinkLayout.h"

// The simulator's portable pieces, shared by the Linux and the Windows drovana-sim: the block
// layouts, the command texts and the output format.
namespace drovana::sim {

inline constexpr std::size_t kTelemetryBytes = gamelink::kTelemetryBlockBytes;
inline constexpr std::size_t kMessageBytes = gamelink::kMessageBlockBytes;

// The game clock as the block holds it: whole minutes, clamped to the u32 range.
std::uint32_t ClockValue(double minutes);
// km/h as the block holds it: m/s in a 32-bit float.
float KmhToMs(double kmh);
// Writes flag, clock (clamped by ClockValue), speed and limit into the telemetry block.
void WriteTelemetry(std::byte* block, std::uint8_t active, double clockMinutes, float speedMs,
                    float limitMs);
// The line in a message block: its u16 length (at most 4094) and as many bytes after it.
std::string ReadGameLine(const std::byte* block);

// The command list, as --help shows it.
std::string_view CommandHelp();

// The options of drovana-sim.
struct SimOptions {
    std::string scriptPath;
    bool stay = false;
    bool replace = false;
    std::vector<std::string> startCommands;  // from --window, --title and the start values
};

// nullopt after --help (the usage and the command list printed; exitCode 0) or a bad option (the
// reason on standard error; exitCode 2). The usage is `usageStart`, the lines of the options both
// simulators have, then `usageEnd`.
std::optional<SimOptions> ParseSimOptions(int argc, char** argv, std::string_view usageStart,
                                          std::string_view usageEnd, int& exitCode);

std::string_view Trim(std::string_view text);

// A script line split into its command and the trimmed rest; nullopt for a blank line or a
// comment (a line starting with "#").
struct CommandLine {
    std::string_view command;
    std::string_view argument;
};
std::optional<CommandLine> SplitCommandLine(std::string_view line);

// A whole decimal number (finite, for a floating type), or nullopt.
template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, code] = std::from_chars(text.data(), end, value);
    if (text.empty() || code != std::errc() || stop != end) {
        return std::nullopt;
    }
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
    }
    return value;
}

// A game line for the output: control characters and "\" written as \xNN.
std::string Printable(std::string_view text);

// Writes "[SECONDS] TEXT" lines to standard output from any thread, flushed; SECONDS count from
// the construction.
class StampedOutput {
public:
    void print(std::string_view text);

private:
    std::mutex mutex_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace drovana::sim
