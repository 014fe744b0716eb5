#pragma once

#include <string>
#include <string_view>

namespace drovana {

// Converts an 8-bit Windows-1252 text to UTF-8. The five bytes the code page leaves undefined
// map to the control characters of the same value, as Windows itself converts them.
std::string Windows1252ToUtf8(std::string_view text);

}  // namespace drovana
