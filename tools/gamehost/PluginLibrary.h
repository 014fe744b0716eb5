#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "TelemetryAbi.h"

namespace drovana::gamehost {

// The two functions the game calls.
struct PluginEntryPoints {
    plugin::abi::Result (*init)(std::uint32_t version, const void* params) = nullptr;
    void (*shutdown)() = nullptr;
};

// A plugin file loaded as the game loads it. Unloaded when destroyed.
class PluginLibrary {
public:
    // nullptr and the reason in `error` when the file cannot be loaded or lacks an entry point.
    static std::unique_ptr<PluginLibrary> Load(const std::string& path, std::string& error);
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;
    ~PluginLibrary();

    const PluginEntryPoints& entryPoints() const { return entryPoints_; }

private:
    struct Token {
        explicit Token() = default;
    };

public:
    PluginLibrary(Token, void* handle, PluginEntryPoints entryPoints)
        : handle_(handle), entryPoints_(entryPoints) {}

private:
    void* handle_;
    PluginEntryPoints entryPoints_;
};

}  // namespace drovana::gamehost
