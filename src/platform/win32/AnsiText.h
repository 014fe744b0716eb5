#pragma once

#include <string>
#include <string_view>

namespace drovana {

// Conversions between the Windows ANSI code page (the core's 8-bit texts) and UTF-16.
std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);

}  // namespace drovana
