#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>

#include "platform/win32/UniqueHandle.h"

namespace drovana::sim {

// A file mapping on the paging file that this process created, mapped for reading and writing.
// Windows removes it when the last handle or view is gone, also when the process is killed.
class CreatedMapping {
public:
    // nullptr and a reason in `error` when one of that name exists (unless `replace`) or it
    // cannot be made.
    static std::unique_ptr<CreatedMapping> Create(const std::string& name, std::size_t size,
                                                  bool replace, std::string& error);
    CreatedMapping(UniqueHandle handle, std::byte* view)
        : handle_(std::move(handle)), view_(view) {}
    CreatedMapping(const CreatedMapping&) = delete;
    CreatedMapping& operator=(const CreatedMapping&) = delete;
    ~CreatedMapping() { ::UnmapViewOfFile(view_); }

    std::byte* data() { return view_; }

private:
    UniqueHandle handle_;
    std::byte* view_;
};

// A named auto-reset event; empty and a reason in `error` when one of that name exists (unless
// `replace`) or it cannot be made.
UniqueHandle CreateAutoResetEvent(const std::string& name, bool replace, std::string& error);

}  // namespace drovana::sim
