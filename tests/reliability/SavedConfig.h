#pragma once

#include <map>
#include <string>
#include <string_view>

namespace drovana::testing {

// config.cfg as the program saves it, read by the tests' own rules.
struct SavedConfig {
    std::map<std::string, std::string> values;

    // The value of a real key; NaN when absent.
    double real(const std::string& key) const;
    // The extension marks: empty when the file has no line for them.
    std::string marks() const;
};

// Empty when `bytes` is a complete file in the saved form: every line ends CR LF, the lines are
// sorted without regard to case, the 27 keys are there once each (plus the marks line when there
// are marks), nothing else, every value in its kind's written form. Otherwise what is wrong.
std::string CheckSavedForm(std::string_view bytes, SavedConfig& config);

}  // namespace drovana::testing
