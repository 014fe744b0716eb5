#pragma once

#include <string>
#include <string_view>

namespace drovana::testing {

// A fresh private folder under the system's temporary folder, removed with its contents at the
// end. Standard C++ only, so the Linux and the Windows tests share it.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

// Makes a folder the current one for the scope, then returns to the previous one.
class ScopedCurrentDirectory {
public:
    explicit ScopedCurrentDirectory(const std::string& path);
    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;
    ~ScopedCurrentDirectory();

private:
    std::string previous_;
};

}  // namespace drovana::testing
