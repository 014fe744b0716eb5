/*
 * Checks the text of a saved config.cfg against rules written down here and reads its values for
 * comparison. CheckSavedForm cuts the bytes into lines, then tests each for order, known key,
 * written form and repetition, filling SavedConfig as it goes; a last pass looks for absent keys.
 * The first problem found ends the check and is returned as text, so the values may be relied on
 * only after an empty result.
 */
#include "SavedConfig.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <vector>

namespace drovana::testing {
namespace {

enum class Kind { Integer, Real, Flag, Hotkey, Marks };

// Each key listed here is both allowed and required: CheckSavedForm looks lines up in this table
// and later walks it for missing ones.
const std::map<std::string, Kind>& Keys() {
    static const std::map<std::string, Kind> keys = {
        {"alert_time", Kind::Integer},
        {"alert_time_period", Kind::Integer},
        {"allowed_overspeed", Kind::Integer},
        {"break_first_part_time", Kind::Integer},
        {"break_time", Kind::Integer},
        {"hotkey_tacho", Kind::Hotkey},
        {"max_break_driving_time", Kind::Integer},
        {"max_driving_time", Kind::Integer},
        {"max_twoweek_driving_time", Kind::Integer},
        {"max_week_driving_time", Kind::Integer},
        {"show_remaining_time", Kind::Flag},
        {"sleeping_time", Kind::Integer},
        {"sleeping_week_time", Kind::Integer},
        {"tacho_break_driving_time", Kind::Real},
        {"tacho_break_first_part", Kind::Flag},
        {"tacho_driving_time", Kind::Real},
        {"tacho_newshift_time", Kind::Real},
        {"tacho_newweek_time", Kind::Real},
        {"tacho_pause_time", Kind::Real},
        {"tacho_small_driving_time", Kind::Real},
        {"tacho_twoweek_driving_time", Kind::Real},
        {"tacho_week_driving_time", Kind::Real},
        {"use_break_time", Kind::Flag},
        {"use_newshift_time", Kind::Flag},
        {"use_newweek_time", Kind::Flag},
        {"use_speed_limit_changing", Kind::Flag},
        {"use_speed_warning", Kind::Flag},
    };
    return keys;
}

// Kept out of Keys() because its line is optional; in the table, a file without marks would count
// as incomplete.
constexpr const char* kMarksKey = "ext_driving_hours_per_week";

// Folds ASCII letters only. The direction matters to InOrder: '_' sorts before lower-case letters
// but after capitals.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return lower;
}

// At most five significant digits, fixed from 0.0001 to 99999, else d.ddddE[-]n.
bool IsFiveDigitReal(const std::string& text) {
    static const std::regex fixed(R"(-?(0|[1-9][0-9]*)(\.[0-9]*[1-9])?)");
    static const std::regex scientific(R"(-?[1-9](\.[0-9]{0,3}[1-9])?E-?[1-9][0-9]*)");
    if (std::regex_match(text, scientific)) {
        return true;
    }
    // The fraction must end in a non-zero digit, so "12.5" passes and "12.50" does not.
    if (!std::regex_match(text, fixed) || text == "-0") {
        return false;
    }
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    // Leading zeros are not significant: "0.0012345" gives 000012345, then 12345, which is five
    // digits and passes. "1200.55" gives six and fails. For "0" nothing is left, which passes too.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    return digits.size() <= 5;
}

bool HasForm(Kind kind, const std::string& value) {
    static const std::regex integer(R"(-?(0|[1-9][0-9]*))");
    switch (kind) {
        case Kind::Integer:
            return std::regex_match(value, integer);
        case Kind::Real:
            return IsFiveDigitReal(value);
        case Kind::Flag:
            return value == "0" || value == "1";
        case Kind::Hotkey:
            return !value.empty();
        case Kind::Marks:
            // An empty value is refused, since no marks means no line at all.
            return !value.empty() && value.find_first_not_of('*') == std::string::npos;
    }
    return false;
}

// Whether `later` may follow `earlier`. Only the collation of "=" against "_" is free, and among
// the keys it decides nothing but the order of the two alert_time lines.
bool InOrder(const std::string& earlier, const std::string& later) {
    const std::string a = Lower(earlier);
    const std::string b = Lower(later);
    // The "=" in the prefix keeps alert_time from also matching alert_time_period.
    if (a.rfind("alert_time=", 0) == 0 && b.rfind("alert_time_period=", 0) == 0) {
        return true;
    }
    if (a.rfind("alert_time_period=", 0) == 0 && b.rfind("alert_time=", 0) == 0) {
        return true;
    }
    // Equal lines pass here; CheckSavedForm reports them as a key twice.
    return a <= b;
}

// On a missing final CR LF the result is empty and `problem` is set, so callers must test
// `problem`, not the lines.
std::vector<std::string> SplitCrLf(std::string_view bytes, std::string& problem) {
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const auto end = bytes.find("\r\n");
        if (end == std::string_view::npos) {
            problem = "the last line has no CR LF: '" + std::string(bytes) + "'";
            return {};
        }
        lines.emplace_back(bytes.substr(0, end));
        bytes.remove_prefix(end + 2);
    }
    return lines;
}

}  // namespace

// NaN equals nothing, so an absent key fails any == comparison instead of passing as 0.
double SavedConfig::real(const std::string& key) const {
    const auto found = values.find(key);
    return found == values.end() ? std::nan("") : std::strtod(found->second.c_str(), nullptr);
}

std::string SavedConfig::marks() const {
    const auto found = values.find(kMarksKey);
    return found == values.end() ? std::string() : found->second;
}

std::string CheckSavedForm(std::string_view bytes, SavedConfig& config) {
    config.values.clear();
    if (bytes.empty()) {
        return "the file is empty or missing";
    }
    std::string problem;
    const std::vector<std::string> lines = SplitCrLf(bytes, problem);
    if (!problem.empty()) {
        return problem;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Splitting happens only at the CR LF pair, so a single CR or LF is still inside its line.
        if (line.find_first_of("\r\n") != std::string::npos) {
            return "a lone CR or LF in line " + std::to_string(i + 1);
        }
        if (i > 0 && !InOrder(lines[i - 1], line)) {
            return "not sorted: '" + lines[i - 1] + "' before '" + line + "'";
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            return "a line without '=': '" + line + "'";
        }
        // The first '=' divides the line; later ones belong to the value.
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        const auto known = Keys().find(key);
        const bool isMarks = key == kMarksKey;
        if (known == Keys().end() && !isMarks) {
            return "an unknown line: '" + line + "'";
        }
        // For the marks line `known` is the end iterator, so isMarks must be tested before it is
        // dereferenced.
        if (!HasForm(isMarks ? Kind::Marks : known->second, value)) {
            return "a value out of form: '" + line + "'";
        }
        if (!config.values.emplace(key, value).second) {
            return "a key twice: " + key;
        }
    }
    // Unknown and repeated keys were refused above, so presence alone now proves exactly one line
    // per key.
    for (const auto& [key, kind] : Keys()) {
        if (!config.values.contains(key)) {
            return "missing key: " + key;
        }
    }
    return {};
}

}  // namespace drovana::testing
