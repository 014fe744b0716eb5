#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace drovana {

// A readable, unique gtest name for a table row keyed by a text: its index, then the text
// with every character other than a letter or digit as "_".
inline std::string CaseName(std::size_t index, std::string_view text) {
    std::string name = std::to_string(index) + "_";
    for (const char c : text) {
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
}

}  // namespace drovana
