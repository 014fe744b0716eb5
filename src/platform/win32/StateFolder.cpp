/*
 * Works out folder paths from the environment and the process's current directory; it creates
 * nothing, and an empty string means that no path could be had.
 */
#include "platform/StateFolder.h"

#include <windows.h>

#include <array>

namespace drovana {
namespace {

std::string Variable(const char* name) {
    std::array<char, MAX_PATH> value{};
    const DWORD length = ::GetEnvironmentVariableA(name, value.data(), MAX_PATH);
    // For a value that does not fit, the call returns the size it needs, which fails the upper
    // bound, so no cut-off path gets out.
    return length > 0 && length < MAX_PATH ? std::string(value.data(), length) : std::string();
}

}  // namespace

std::string RescueFolder() {
    std::string local = Variable("LOCALAPPDATA");
    if (local.empty()) {
        const std::string profile = Variable("USERPROFILE");
        if (profile.empty()) {
            return {};
        }
        local = profile + "\\AppData\\Local";
    }
    return local + "\\Drovana";
}

std::string CurrentFolder() {
    std::array<char, MAX_PATH> folder{};
    const DWORD length = ::GetCurrentDirectoryA(MAX_PATH, folder.data());
    return length > 0 && length < MAX_PATH ? std::string(folder.data(), length) : std::string();
}

}  // namespace drovana
