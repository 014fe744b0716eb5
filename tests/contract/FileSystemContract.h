#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "PortContract.h"
#include "platform/FileSystem.h"

namespace drovana::contract {

// A file adapter working in a folder of its own, and the means to set that folder up as another
// program would.
class FileSystemHarness : public HarnessPart {
public:
    virtual FileSystem& files() = 0;
    virtual void put(const std::string& name, std::string_view bytes) = 0;
    // Marks a file hidden where the file system knows such a mark.
    virtual void hide(const std::string& name) = 0;
    virtual void makeDirectory(const std::string& name) = 0;
    // Every entry of the folder, files and folders, in any order.
    virtual std::vector<std::string> entries() = 0;
    // The folder's full path.
    virtual std::string folderPath() = 0;
    // Process ids as a save's temporary file carries them: one whose process has ended, and one
    // whose process runs now.
    virtual std::string endedProcessId() = 0;
    virtual std::string liveProcessId() = 0;
};

// The folder ops on the current directory with the standard library, for adapters on a real disk.
class CurrentFolderHarness : public FileSystemHarness {
public:
    void put(const std::string& name, std::string_view bytes) override;
    void makeDirectory(const std::string& name) override;
    std::vector<std::string> entries() override;
    std::string folderPath() override;
};

using FileSystemAdapter = Adapter<FileSystemHarness>;
class FileSystemContract : public PortContract<FileSystemHarness> {};

}  // namespace drovana::contract
