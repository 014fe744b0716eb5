// Any sound file names through LoadSoundCatalogue, then CheckThresholdAlerts with any values.
// The input is text: a first line "allowed driving game-minute speed reason", then one file name
// per line; a name written "!name" is catalogued and then deleted before the alerts run.
// The catalogue holds each listed name with the prefix and ".wav" removed, and three calls
// (a game minute, the same again, the next one) sound exactly the alerts that match, each list at
// most once per game minute, every line before its sound and no sound of a missing file.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "gamelink/Windows1252.h"
#include "platform/fake/FakePlatform.h"
#include "sound/ThresholdAlerts.h"
#include "tacho/TimeFormat.h"

namespace drovana::fuzz {
namespace {

constexpr std::string_view kTachoPrefix = "sound_tacho_";
constexpr std::string_view kDrivingPrefix = "sound_driving_";
constexpr std::size_t kMaxReasonBytes = 1000;

struct Input {
    double allowedMinutes = 0.0;
    double drivingMinutes = 0.0;
    std::uint32_t gameMinute = 0;
    float speedKmh = 0.0F;
    std::string reason;
    std::vector<std::string> keptFiles;
    std::vector<std::string> deletedFiles;
};

// The next word of the first line, up to a space; the rest stays in `line`.
std::string_view NextWord(std::string_view& line) {
    const std::size_t space = line.find(' ');
    const std::string_view word = line.substr(0, space);
    line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    return word;
}

template <typename T>
T NumberOr0(std::string_view word) {
    T value{};
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    return result.ec == std::errc() ? value : T{};
}

Input ParseInput(std::string_view text) {
    Input in;
    std::size_t start = 0;
    bool firstLine = true;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (firstLine) {
            firstLine = false;
            in.allowedMinutes = NumberOr0<double>(NextWord(line));
            in.drivingMinutes = NumberOr0<double>(NextWord(line));
            in.gameMinute = NumberOr0<std::uint32_t>(NextWord(line));
            in.speedKmh = NumberOr0<float>(NextWord(line));
            in.reason = std::string(line.substr(0, kMaxReasonBytes));
        } else if (line.starts_with('!')) {
            in.deletedFiles.emplace_back(line.substr(1));
        } else if (!line.empty()) {
            in.keptFiles.emplace_back(line);
        }
    }
    return in;
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string WithoutEvery(std::string_view text, std::string_view part) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (SameLetters(text.substr(i, part.size()), part)) {
            i += part.size();
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

// The names of the files present at start that "<prefix>*.wav" matches, in listing order.
std::vector<std::string> Matching(const fake::FakeFiles& files, std::string_view prefix) {
    std::vector<std::string> names;
    for (const auto& [name, contents] : files.files) {
        const std::string_view n = name;
        if (n.size() >= prefix.size() + 4 && SameLetters(n.substr(0, prefix.size()), prefix) &&
            SameLetters(n.substr(n.size() - 4), ".wav")) {
            names.push_back(name);
        }
    }
    return names;
}

void CheckEntries(const std::vector<std::string>& entries, const fake::FakeFiles& files,
                  std::string_view prefix) {
    std::vector<std::string> expected;
    for (const std::string& name : Matching(files, prefix)) {
        expected.push_back(WithoutEvery(WithoutEvery(name, prefix), ".wav"));
    }
    Require(entries == expected, "every listed name gives its entry, prefix and .wav removed");
}

// Optional spaces, an optional sign and decimal digits, nothing else, in the 32-bit range.
std::optional<std::int64_t> ValueOf(std::string_view entry) {
    entry.remove_prefix(std::min(entry.find_first_not_of(' '), entry.size()));
    const bool negative = entry.starts_with('-');
    if (entry.starts_with('-') || entry.starts_with('+')) {
        entry.remove_prefix(1);
    }
    if (entry.empty() || entry.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    constexpr std::int64_t kBeyondInt32 = std::int64_t{1} << 32;
    std::int64_t value = 0;
    for (char c : entry) {
        value = std::min(value * 10 + (c - '0'), kBeyondInt32);
    }
    value = negative ? -value : value;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return value;
}

// Cut toward zero to whole minutes, held inside the 32-bit range; NaN gives 0.
std::int64_t WholeMinutes(double minutes) {
    if (std::isnan(minutes)) {
        return 0;
    }
    const double cut = std::trunc(minutes);
    constexpr double kLow = std::numeric_limits<std::int32_t>::min();
    constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int64_t>(cut < kLow ? kLow : (cut > kHigh ? kHigh : cut));
}

// The file of the first entry that sounds, if any, and the remembered minute updated.
std::optional<std::string> Sounding(const std::vector<std::string>& entries,
                                    std::string_view prefix, double minutes, const Input& in,
                                    const fake::FakeFiles& files, std::uint32_t& lastMinute) {
    const bool moving = std::fabs(in.speedKmh) >= 1.0F;
    if (!moving || in.gameMinute == lastMinute) {
        return std::nullopt;
    }
    for (const std::string& entry : entries) {
        const std::string name = std::string(prefix) + entry + ".wav";
        if (ValueOf(entry) == WholeMinutes(minutes) && files.find(name) != nullptr) {
            lastMinute = in.gameMinute;
            return name;
        }
    }
    return std::nullopt;
}

// The "line ..." and "play ..." calls that one call of the alerts makes, in order.
std::vector<std::string> ExpectedAlerts(const SoundCatalogue& catalogue, const Input& in,
                                        const fake::FakeFiles& files, AlertMinutes& last) {
    std::vector<std::string> out;
    if (const auto tacho = Sounding(catalogue.tacho_entries, kTachoPrefix, in.allowedMinutes, in,
                                    files, last.last_tacho_alert_minute)) {
        const std::string line =
            "ATTENTION! Allowed driving time: " +
            FormatMinutes(static_cast<std::int32_t>(WholeMinutes(in.allowedMinutes))) + " (" +
            in.reason + ")";
        out.push_back("line " + Windows1252ToUtf8(line));
        out.push_back("play " + *tacho + " 0");
    }
    if (const auto driving = Sounding(catalogue.driving_entries, kDrivingPrefix, in.drivingMinutes,
                                      in, files, last.last_driving_alert_minute)) {
        out.push_back("play " + *driving + " 0");
    }
    return out;
}

std::vector<std::string> LinesAndPlays(const fake::CallLog& log) {
    std::vector<std::string> out;
    for (const std::string& call : log.calls) {
        if (call.starts_with("line ") || call.starts_with("play ")) {
            out.push_back(call);
        }
    }
    return out;
}

}  // namespace
}  // namespace drovana::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace drovana;
    using namespace drovana::fuzz;
    Input in = ParseInput(std::string_view(reinterpret_cast<const char*>(data), size));

    fake::FakePlatform fake;
    fake.installPlugin();
    for (const auto* list : {&in.keptFiles, &in.deletedFiles}) {
        for (const std::string& name : *list) {
            fake.files.put(name, "RIFF");
        }
    }
    const SoundCatalogue catalogue = LoadSoundCatalogue(fake.files);
    CheckEntries(catalogue.tacho_entries, fake.files, kTachoPrefix);
    CheckEntries(catalogue.driving_entries, fake.files, kDrivingPrefix);
    for (const std::string& name : in.deletedFiles) {
        fake.files.remove(name);
    }

    GameMessageChannel channel(fake.sharedMemory, fake.events, fake.sleeper);
    AllowedTime allowed;
    allowed.allowed_minutes = in.allowedMinutes;
    allowed.limit_reason = in.reason;
    TachoAccounts accounts;
    accounts.tacho_driving_time = in.drivingMinutes;
    AlertMinutes alerts;
    AlertMinutes expectedLast;
    for (std::uint32_t step : {0U, 0U, 1U}) {
        Input now = in;
        now.gameMinute = in.gameMinute + step;  // wraps like the game clock's u32
        TelemetrySnapshot snapshot;
        snapshot.game_minutes = now.gameMinute;
        snapshot.speed_kmh = now.speedKmh;
        fake.log.calls.clear();
        CheckThresholdAlerts(catalogue, allowed, accounts, snapshot, alerts, channel, fake.sound,
                             fake.files);
        const auto expected = ExpectedAlerts(catalogue, now, fake.files, expectedLast);
        Require(LinesAndPlays(fake.log) == expected,
                "the matching alerts sound once per game minute, each line before its sound");
        Require(alerts.last_tacho_alert_minute == expectedLast.last_tacho_alert_minute &&
                    alerts.last_driving_alert_minute == expectedLast.last_driving_alert_minute,
                "the remembered minutes change only when their list sounds");
    }
    return 0;
}
