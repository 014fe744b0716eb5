#include "platform/win32/AnsiText.h"

#include <windows.h>

#include <optional>

#include "platform/win32/WideText.h"

namespace drovana {

std::wstring AnsiToWide(std::string_view text) {
    return ToWide(text, CP_ACP);
}

std::string WideToAnsi(std::wstring_view text) {
    return FromWide(text, CP_ACP);
}

namespace {

// The ANSI form of `text`, or nothing when a character has no exact match in the code page.
std::optional<std::string> ExactAnsi(const std::wstring& text) {
    if (text.empty()) {
        return std::string();
    }
    BOOL lossy = FALSE;
    const int size = static_cast<int>(text.size());
    const int length = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), size,
                                             nullptr, 0, nullptr, &lossy);
    if (length <= 0 || lossy) {
        return std::nullopt;
    }
    std::string ansi(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), size, ansi.data(), length,
                          nullptr, &lossy);
    return lossy ? std::nullopt : std::optional<std::string>(ansi);
}

}  // namespace

std::string AnsiPath(const std::wstring& path) {
    if (std::optional<std::string> exact = ExactAnsi(path)) {
        return *exact;
    }
    const DWORD needed = ::GetShortPathNameW(path.c_str(), nullptr, 0);
    if (needed == 0) {
        return {};
    }
    std::wstring shortPath(needed, L'\0');
    const DWORD length = ::GetShortPathNameW(path.c_str(), shortPath.data(), needed);
    if (length == 0 || length >= needed) {
        return {};
    }
    shortPath.resize(length);
    return ExactAnsi(shortPath).value_or(std::string());
}

}  // namespace drovana
