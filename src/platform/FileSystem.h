#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drovana {

// Files named without a directory, in the process's current directory.
class FileSystem {
public:
    FileSystem() = default;
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;
    virtual ~FileSystem() = default;

    // Whether a regular file of that name exists (a directory does not count; hidden files do).
    virtual bool fileExists(std::string_view name) = 0;

    // Names of the regular files matching a wildcard pattern ("*" any run, "?" one character),
    // without regard to case, in the order the file system gives them.
    virtual std::vector<std::string> listFiles(std::string_view pattern) = 0;

    // The whole content of a file; nullopt when it is missing or cannot be read.
    virtual std::optional<std::string> readFile(std::string_view name) = 0;

    // Replaces the file with exactly these bytes, atomically: on failure the old file stays
    // whole. Returns false and a reason in `error` when it fails.
    virtual bool writeFile(std::string_view name, std::string_view contents,
                           std::string& error) = 0;

    // Makes the folder at `path` (a full path) and any missing parents, private to the user
    // where the platform has that. True when it exists afterwards; else a reason in `error`.
    virtual bool createFolder(std::string_view path, std::string& error) = 0;

    // Gives the regular file `from` the new name `to`, keeping its bytes untouched. Fails, with a
    // reason in `error`, when `from` is missing or a file named `to` exists already.
    virtual bool renameFile(std::string_view from, std::string_view to, std::string& error) = 0;
};

}  // namespace drovana
