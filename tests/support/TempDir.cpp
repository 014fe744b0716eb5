/*
 * Creates randomly named temporary folders that are deleted with their owner, and switches the
 * current directory for a scope. Both destructors use the error_code overloads, so a failed
 * cleanup does not throw.
 */
#include "TempDir.h"

#include <filesystem>
#include <random>
#include <stdexcept>

namespace drovana::testing {

TempDir::TempDir() {
    // create_directory is false for a folder that exists: another name is drawn then.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate = base / ("drovana-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) {
            // The umask decides the mode at creation; on POSIX, replace then leaves access to the
            // owner alone.
            std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace);
            path_ = candidate.string();
            return;
        }
    }
    throw std::runtime_error("no fresh folder under " + base.string());
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::string& path)
    : previous_(std::filesystem::current_path().string()) {
    // If this throws, the destructor does not run, and the directory has not changed.
    std::filesystem::current_path(path);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

}  // namespace drovana::testing
