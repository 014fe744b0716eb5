#pragma once

#include <string_view>

namespace drovana {

// Matches a name against a pattern where "*" stands for any run of characters (possibly
// empty) and "?" for one character; letters compare without regard to ASCII case.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// ASCII case-insensitive equality of two texts.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace drovana
