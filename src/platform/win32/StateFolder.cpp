#include "platform/StateFolder.h"

#include <windows.h>

#include <string>

#include "platform/win32/AnsiText.h"

namespace drovana {
namespace {

std::wstring Variable(const wchar_t* name) {
    const DWORD needed = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (needed == 0) {
        return {};
    }
    std::wstring value(needed, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(name, value.data(), needed);
    value.resize(length < needed ? length : 0);
    return value;
}

}  // namespace

// Both folders are handed to the ANSI file functions: a user name outside the ANSI code page
// (Cyrillic under a Western code page, say) reaches them through the folder's short name.
std::string RescueFolder() {
    std::wstring local = Variable(L"LOCALAPPDATA");
    if (local.empty()) {
        const std::wstring profile = Variable(L"USERPROFILE");
        if (profile.empty()) {
            return {};
        }
        local = profile + L"\\AppData\\Local";
    }
    const std::string folder = AnsiPath(local);
    return folder.empty() ? std::string() : folder + "\\Drovana";
}

std::string CurrentFolder() {
    const DWORD needed = ::GetCurrentDirectoryW(0, nullptr);
    if (needed == 0) {
        return {};
    }
    std::wstring folder(needed, L'\0');
    const DWORD length = ::GetCurrentDirectoryW(needed, folder.data());
    if (length == 0 || length >= needed) {
        return {};
    }
    folder.resize(length);
    return AnsiPath(folder);
}

}  // namespace drovana
