#pragma once

#include <set>
#include <string>

#include "platform/FileSystem.h"

namespace drovana {

// Files of the current directory through the ANSI file calls. Names compare without regard to
// case, as the Windows file system does.
class Win32FileSystem final : public FileSystem {
public:
    Win32FileSystem() = default;
    bool fileExists(std::string_view name) override;
    std::vector<std::string> listFiles(std::string_view pattern) override;
    std::optional<std::string> readFile(std::string_view name) override;
    // Writes a temporary file beside the target, flushes it and moves it over the target. The
    // first save of a target also removes the temporaries that killed runs left beside it.
    bool writeFile(std::string_view name, std::string_view contents, std::string& error) override;
    bool createFolder(std::string_view path, std::string& error) override;
    bool renameFile(std::string_view from, std::string_view to, std::string& error) override;

private:
    std::set<std::string> cleanedTargets_;  // whose stale temporaries are gone
};

}  // namespace drovana
