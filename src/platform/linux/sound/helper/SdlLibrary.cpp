/*
 * Loads SDL at run time and looks up its functions by name; the handle is kept only when every one
 * of them was found.
 */
#include "platform/linux/sound/helper/SdlLibrary.h"

#include <dlfcn.h>

namespace drovana {
namespace {

// `Function` is deduced from the member passed in, so the cast takes its type from SDL's own
// declaration.
template <typename Function>
bool Bind(void* handle, const char* symbol, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(handle, symbol));
    return function != nullptr;
}

}  // namespace

SdlLibrary::SdlLibrary(const std::string& name) {
    // Never unmapped: SDL leaves thread-local destructors behind that run at thread exit.
    handle_ = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle_ == nullptr) {
        return;
    }
    // The chain stops at the first symbol not found, so the members after it keep their initial
    // null.
    const bool complete =
        Bind(handle_, "SDL_SetHint", SetHint) &&
        Bind(handle_, "SDL_InitSubSystem", InitSubSystem) &&
        Bind(handle_, "SDL_QuitSubSystem", QuitSubSystem) &&
        Bind(handle_, "SDL_AudioInit", AudioInit) && Bind(handle_, "SDL_AudioQuit", AudioQuit) &&
        Bind(handle_, "SDL_OpenAudioDevice", OpenAudioDevice) &&
        Bind(handle_, "SDL_CloseAudioDevice", CloseAudioDevice) &&
        Bind(handle_, "SDL_PauseAudioDevice", PauseAudioDevice) &&
        Bind(handle_, "SDL_RWFromConstMem", RWFromConstMem) &&
        Bind(handle_, "SDL_LoadWAV_RW", LoadWAV_RW) && Bind(handle_, "SDL_FreeWAV", FreeWAV) &&
        Bind(handle_, "SDL_BuildAudioCVT", BuildAudioCVT) &&
        Bind(handle_, "SDL_ConvertAudio", ConvertAudio);
    if (!complete) {
        ::dlclose(handle_);
        // Null makes loaded() false and keeps the destructor from closing the handle a second
        // time.
        handle_ = nullptr;
    }
}

SdlLibrary::~SdlLibrary() {
    if (handle_ != nullptr) {
        ::dlclose(handle_);
    }
}

}  // namespace drovana
