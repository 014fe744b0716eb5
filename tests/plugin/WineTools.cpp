/*
 * Decides from the environment and the file system whether the Wine tests can run, and builds the
 * command line that starts a Windows program in them.
 */
#include "WineTools.h"

#include <filesystem>

namespace drovana::testing {

bool ProtonTestsRequested() {
    const char* requested = std::getenv("DROVANA_PROTON_TESTS");
    return requested != nullptr && std::string(requested) == "1";
}

std::string WineUnavailable(const std::vector<std::string>& files) {
    const char* prefix = std::getenv("WINEPREFIX");
    // The prefix is looked at before the files, so when both are missing the prefix is the reason
    // reported.
    if (prefix == nullptr || !std::filesystem::is_directory(prefix)) {
        return "no Wine prefix in $WINEPREFIX";
    }
    for (const std::string& file : files) {
        if (!std::filesystem::is_regular_file(file)) {
            return file + " is missing: the win64 preset is not built";
        }
    }
    return {};
}

std::vector<std::string> UnderWine(std::vector<std::string> windowsCommand) {
    windowsCommand.insert(windowsCommand.begin(), "/usr/bin/wine");
    return windowsCommand;
}

}  // namespace drovana::testing
