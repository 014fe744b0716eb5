#include "WineTools.h"

#include <filesystem>

namespace drovana::testing {

std::string WineUnavailable(const std::vector<std::string>& files) {
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix == nullptr || !std::filesystem::is_directory(prefix)) {
        return "no Wine prefix in $WINEPREFIX: run these tests through scripts/test-proton.sh";
    }
    for (const std::string& file : files) {
        if (!std::filesystem::is_regular_file(file)) {
            return file + " is missing: build the win64 preset first (scripts/test-proton.sh)";
        }
    }
    return {};
}

std::vector<std::string> UnderWine(std::vector<std::string> windowsCommand) {
    windowsCommand.insert(windowsCommand.begin(), "/usr/bin/wine");
    return windowsCommand;
}

}  // namespace drovana::testing
