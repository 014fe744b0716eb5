#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// 8-bit texts in a code page to and from UTF-16, the wide Win32 calls' texts; a text that does
// not convert gives an empty one.
namespace drovana {

inline std::wstring ToWide(std::string_view text, UINT codePage) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        ::MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    }
    return wide;
}

inline std::string FromWide(std::wstring_view text, UINT codePage) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length =
        ::WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
        ::WideCharToMultiByte(codePage, 0, text.data(), size, bytes.data(), length, nullptr,
                              nullptr);
    }
    return bytes;
}

inline std::wstring Utf8ToWide(std::string_view text) {
    return ToWide(text, CP_UTF8);
}

inline std::string WideToUtf8(std::wstring_view text) {
    return FromWide(text, CP_UTF8);
}

}  // namespace drovana
