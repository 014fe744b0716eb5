#pragma once

#include <string>
#include <string_view>

namespace drovana {

// Conversions between the Windows ANSI code page (the core's 8-bit texts) and UTF-16.
std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);

// A path as the ANSI functions can open it: the path itself when the ANSI code page holds all
// its characters, else its short (8.3) form when that exists and fits; empty when neither does.
std::string AnsiPath(const std::wstring& path);

}  // namespace drovana
