#include "PluginLibrary.h"

#include <dlfcn.h>

namespace drovana::gamehost {

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string& error) {
    // Resolve everything now: a missing C library symbol shows here, not in the middle of a frame.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        error = "unable to load: " + std::string(::dlerror());
        return nullptr;
    }
    PluginEntryPoints entryPoints;
    entryPoints.init =
        reinterpret_cast<decltype(entryPoints.init)>(::dlsym(handle, "scs_telemetry_init"));
    entryPoints.shutdown =
        reinterpret_cast<decltype(entryPoints.shutdown)>(::dlsym(handle, "scs_telemetry_shutdown"));
    if (entryPoints.init == nullptr || entryPoints.shutdown == nullptr) {
        error = path + " does not export scs_telemetry_init and scs_telemetry_shutdown";
        ::dlclose(handle);
        return nullptr;
    }
    return std::make_unique<PluginLibrary>(Token{}, handle, entryPoints);
}

PluginLibrary::~PluginLibrary() {
    ::dlclose(handle_);
}

}  // namespace drovana::gamehost
