#include "PluginLibrary.h"

#include <windows.h>

namespace drovana::gamehost {

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string& error) {
    HMODULE module = ::LoadLibraryA(path.c_str());
    if (module == nullptr) {
        error = "unable to load: error " + std::to_string(::GetLastError());
        return nullptr;
    }
    PluginEntryPoints entryPoints;
    entryPoints.init = reinterpret_cast<decltype(entryPoints.init)>(
        reinterpret_cast<void*>(::GetProcAddress(module, "scs_telemetry_init")));
    entryPoints.shutdown = reinterpret_cast<decltype(entryPoints.shutdown)>(
        reinterpret_cast<void*>(::GetProcAddress(module, "scs_telemetry_shutdown")));
    if (entryPoints.init == nullptr || entryPoints.shutdown == nullptr) {
        error = path + " does not export scs_telemetry_init and scs_telemetry_shutdown";
        ::FreeLibrary(module);
        return nullptr;
    }
    return std::make_unique<PluginLibrary>(Token{}, module, entryPoints);
}

PluginLibrary::~PluginLibrary() {
    ::FreeLibrary(static_cast<HMODULE>(handle_));
}

}  // namespace drovana::gamehost
