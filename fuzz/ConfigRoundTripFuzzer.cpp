// Any config.cfg through LoadConfig, SaveConfig and a second LoadConfig: the second load gives the
// values of the first, the saved file has the exact form, and saving again changes no byte.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzValues.h"
#include "platform/fake/FakePlatform.h"
#include "settings/ConfigFile.h"

namespace drovana::fuzz {
namespace {

using Lines = std::vector<std::string>;

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), Lower);
    return out;
}

// The text before the first "=", or nothing for a line without one.
std::optional<std::string> NameOf(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    return Lowered(line.substr(0, equals));
}

// The file's lines: split at CR LF, lone CR and lone LF, everything after a NUL dropped.
Lines SplitFile(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    Lines lines;
    std::string current;
    bool open = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            lines.push_back(current);
            current.clear();
            open = false;
        } else {
            current.push_back(text[i]);
            open = true;
        }
    }
    if (open) {
        lines.push_back(current);
    }
    return lines;
}

// Whether the line's name is the key (which holds no "=" and no capital).
bool HasName(std::string_view line, std::string_view key) {
    return line.size() > key.size() && line[key.size()] == '=' &&
           std::equal(key.begin(), key.end(), line.begin(),
                      [](char k, char c) { return k == Lower(c); });
}

Lines::iterator FirstNamed(Lines& lines, std::string_view key) {
    return std::find_if(lines.begin(), lines.end(),
                        [key](const std::string& line) { return HasName(line, key); });
}

// The key and value text that the system writes for each field of the first load.
std::vector<std::pair<std::string, std::string>> SystemLines(const TachoSettings& s,
                                                             const TachoAccounts& a,
                                                             const SettingsTextList& saved) {
    const auto real = [&saved](std::string_view key) {
        return std::string(saved.Lookup(key));  // its exact value is proved by the second load
    };
    std::vector<std::pair<std::string, std::string>> lines = {
        {"hotkey_tacho", s.hotkey_tacho},
        {"sleeping_time", std::to_string(s.sleeping_time)},
        {"sleeping_week_time", std::to_string(s.sleeping_week_time)},
        {"max_driving_time", std::to_string(s.max_driving_time)},
        {"max_week_driving_time", std::to_string(s.max_week_driving_time)},
        {"max_twoweek_driving_time", std::to_string(s.max_twoweek_driving_time)},
        {"ext_driving_hours_per_week", a.ext_driving_hours_per_week},
        {"tacho_small_driving_time", real("tacho_small_driving_time")},
        {"tacho_driving_time", real("tacho_driving_time")},
        {"tacho_week_driving_time", real("tacho_week_driving_time")},
        {"tacho_twoweek_driving_time", real("tacho_twoweek_driving_time")},
        {"tacho_pause_time", real("tacho_pause_time")},
        {"tacho_newshift_time", real("tacho_newshift_time")},
        {"tacho_newweek_time", real("tacho_newweek_time")},
        {"use_newshift_time", s.use_newshift_time},
        {"use_newweek_time", s.use_newweek_time},
        {"show_remaining_time", s.show_remaining_time},
        {"use_speed_warning", s.use_speed_warning},
        {"use_speed_limit_changing", s.use_speed_limit_changing},
        {"alert_time", std::to_string(s.alert_time)},
        {"alert_time_period", std::to_string(s.alert_time_period)},
        {"allowed_overspeed", std::to_string(s.allowed_overspeed)},
        {"use_break_time", s.use_break_time},
        {"max_break_driving_time", std::to_string(s.max_break_driving_time)},
        {"break_time", std::to_string(s.break_time)},
        {"break_first_part_time", std::to_string(s.break_first_part_time)},
        {"tacho_break_driving_time", real("tacho_break_driving_time")},
        {"tacho_break_first_part", a.tacho_break_first_part ? "1" : "0"},
    };
    // The page's keys are written once the page has been used, and then all three.
    if (!saved.Lookup("web_view").empty()) {
        lines.insert(lines.end(), {{"web_view", s.web_view},
                                   {"web_view_port", std::to_string(s.web_view_port)},
                                   {"web_view_token", s.web_view_token}});
    }
    return lines;
}

// A real as the system writes it: an optional "-", digits with at most one "." that has digits
// on both sides and no trailing zero after it, optionally "E", an optional "-" and digits.
bool IsWrittenReal(std::string_view text) {
    std::size_t i = text.starts_with('-') ? 1 : 0;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        return i - from;
    };
    if (digits() == 0) {
        return false;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (digits() == 0 || text[i - 1] == '0') {
            return false;
        }
    }
    if (i < text.size() && text[i] == 'E') {
        ++i;
        i += (i < text.size() && text[i] == '-') ? 1 : 0;
        if (digits() == 0) {
            return false;
        }
    }
    return i == text.size();
}

// The lines of the file read at start, with the first line of each of the system's names put in
// the system's form (for an empty text removed, or left empty where another line of the name
// follows), in any order.
Lines ExpectedLines(Lines lines, const std::vector<std::pair<std::string, std::string>>& system) {
    for (const auto& [systemKey, value] : system) {
        const std::string& key = systemKey;  // a name that the lambda below can capture
        const auto first = FirstNamed(lines, key);
        if (first == lines.end()) {
            if (!value.empty()) {
                lines.push_back(key + "=" + value);
            }
        } else if (!value.empty()) {
            *first = key + "=" + value;
        } else if (std::any_of(first + 1, lines.end(),
                               [&](const std::string& line) { return HasName(line, key); })) {
            *first = key + "=";  // so that the later line of the name is not read instead
        } else {
            lines.erase(first);
        }
    }
    return lines;
}

void CheckFileForm(const std::string& file, const Lines& readAtStart,
                   const std::vector<std::pair<std::string, std::string>>& system) {
    Require(file.ends_with("\r\n"), "the file ends with CR LF");
    Lines lines;
    std::size_t start = 0;
    while (start < file.size()) {
        const std::size_t end = file.find("\r\n", start);
        const std::string line = file.substr(start, end - start);
        Require(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
                "every line ends with CR LF and holds no other line end or NUL");
        lines.push_back(line);
        start = end + 2;
    }

    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::optional<std::string> previousName = NameOf(lines[i - 1]);
        const bool sameName = previousName && previousName == NameOf(lines[i]);
        Require(sameName || !(Lowered(lines[i]) < Lowered(lines[i - 1])),
                "lines are sorted without regard to case");
    }

    for (const auto& [key, value] : system) {
        const auto first = FirstNamed(lines, key);
        if (value.empty()) {
            Require(first == lines.end() || *first == key + "=", "an empty text is not read back");
        } else {
            Require(first != lines.end() && *first == key + "=" + value,
                    "the first line of a system key is the key in lower case, = and its value");
        }
    }
    for (std::string_view key :
         {"tacho_small_driving_time", "tacho_driving_time", "tacho_week_driving_time",
          "tacho_twoweek_driving_time", "tacho_pause_time", "tacho_newshift_time",
          "tacho_newweek_time", "tacho_break_driving_time"}) {
        const auto& value = std::find_if(system.begin(), system.end(), [key](const auto& entry) {
                                return entry.first == key;
                            })->second;
        Require(IsWrittenReal(value), "reals are written in the real form");
    }

    Lines expected = ExpectedLines(readAtStart, system);
    std::sort(expected.begin(), expected.end());
    std::sort(lines.begin(), lines.end());
    Require(lines == expected, "every other line of the file survives unchanged");
}

void CheckFlagsAreWritten(const TachoSettings& s) {
    for (const std::string* flag :
         {&s.use_newshift_time, &s.use_newweek_time, &s.show_remaining_time, &s.use_speed_warning,
          &s.use_speed_limit_changing, &s.use_break_time, &s.web_view}) {
        Require(*flag == "0" || *flag == "1", "a loaded flag is 1 or 0");
    }
}

std::string SavedFile(const fake::FakePlatform& fake) {
    const std::string* file = fake.files.find(kConfigFileName);
    Require(file != nullptr, "the save wrote config.cfg");
    return *file;
}

}  // namespace
}  // namespace drovana::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace drovana;
    using namespace drovana::fuzz;
    const std::string text(reinterpret_cast<const char*>(data), size);
    fake::FakePlatform fake;
    fake.files.put(std::string(kConfigFileName), text);

    ConfigFile first(fake.files);
    TachoSettings s1;
    TachoAccounts a1;
    first.LoadConfig(s1, a1);
    CheckFlagsAreWritten(s1);
    Require(first.SaveConfig(s1, a1).ok, "the first save succeeds");
    const std::string saved = SavedFile(fake);
    CheckFileForm(saved, SplitFile(text), SystemLines(s1, a1, first.textList()));

    ConfigFile second(fake.files);
    TachoSettings s2;
    TachoAccounts a2;
    second.LoadConfig(s2, a2);
    Require(SettingsValues(s2) == SettingsValues(s1), "the settings read back");
    Require(AccountValues(a2) == AccountValues(a1), "the accounts read back");
    Require(second.SaveConfig(s2, a2).ok, "the second save succeeds");
    Require(SavedFile(fake) == saved, "saving the second load's values gives the same bytes");
    return 0;
}
