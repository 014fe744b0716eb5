#pragma once

#include <SDL.h>

#include <string>

namespace drovana {

// The part of SDL2 the sound player uses, loaded at run time: the program starts without the
// audio stack (SDL and the sound servers, codecs and display libraries it pulls in) and loads
// it at the first sound. Without the library every member is null and `loaded()` is false.
class SdlLibrary {
public:
    explicit SdlLibrary(const std::string& name);
    SdlLibrary(const SdlLibrary&) = delete;
    SdlLibrary& operator=(const SdlLibrary&) = delete;
    ~SdlLibrary();

    bool loaded() const { return handle_ != nullptr; }

    decltype(&::SDL_SetHint) SetHint = nullptr;
    decltype(&::SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&::SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&::SDL_AudioInit) AudioInit = nullptr;
    decltype(&::SDL_AudioQuit) AudioQuit = nullptr;
    decltype(&::SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&::SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
    decltype(&::SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&::SDL_RWFromConstMem) RWFromConstMem = nullptr;
    decltype(&::SDL_LoadWAV_RW) LoadWAV_RW = nullptr;
    decltype(&::SDL_FreeWAV) FreeWAV = nullptr;
    decltype(&::SDL_BuildAudioCVT) BuildAudioCVT = nullptr;
    decltype(&::SDL_ConvertAudio) ConvertAudio = nullptr;

private:
    void* handle_ = nullptr;
};

}  // namespace drovana
