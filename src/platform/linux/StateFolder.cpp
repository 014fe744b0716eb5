/*
 * Derives folder paths from the environment, the user database and the working directory, without
 * creating anything; an empty result means none could be found.
 */
#include "platform/StateFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace drovana {
namespace {

std::string AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    // A relative value counts as unset, just like a missing or empty one.
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

std::string HomeFolder() {
    std::string home = AbsoluteVariable("HOME");
    if (home.empty()) {
        if (const passwd* user = ::getpwuid(::geteuid()); user != nullptr && user->pw_dir) {
            home = user->pw_dir;
        }
    }
    return home;
}

}  // namespace

std::string RescueFolder() {
    std::string state = AbsoluteVariable("XDG_STATE_HOME");
    if (state.empty()) {
        const std::string home = HomeFolder();
        if (home.empty()) {
            return {};
        }
        state = home + "/.local/state";
    }
    return state + "/drovana";
}

std::string CurrentFolder() {
    std::error_code error;
    // On failure this overload returns an empty path instead of throwing.
    return std::filesystem::current_path(error).string();
}

}  // namespace drovana
