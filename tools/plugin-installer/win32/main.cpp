#include <windows.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "GameFolderAccess.h"
#include "Paths.h"
#include "PluginCommand.h"

namespace fs = std::filesystem;
using namespace drovana::installer;

namespace {

// HKCU\Software\Valve\Steam, SteamPath: where the Steam client is installed (written with '/').
std::vector<SteamRoot> RegisteredSteamRoots() {
    std::vector<SteamRoot> roots;
    DWORD bytes = 0;
    constexpr const wchar_t* key = L"Software\\Valve\\Steam";
    constexpr const wchar_t* value = L"SteamPath";
    if (RegGetValueW(HKEY_CURRENT_USER, key, value, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
            ERROR_SUCCESS ||
        bytes < sizeof(wchar_t)) {
        return roots;
    }
    std::wstring path(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, key, value, RRF_RT_REG_SZ, nullptr, path.data(), &bytes) !=
        ERROR_SUCCESS) {
        return roots;
    }
    path.resize(wcsnlen(path.c_str(), path.size()));
    if (!path.empty()) {
        roots.push_back({fs::path(path).make_preferred(), SteamKind::Native});
    }
    return roots;
}

fs::path ProgramFolder() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            return {};
        }
        if (length < name.size()) {
            name.resize(length);
            return fs::path(name).parent_path();
        }
        name.resize(name.size() * 2);
    }
}

std::vector<std::string> Utf8Arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
    if (list == nullptr) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(Utf8(fs::path(list[i])));
    }
    LocalFree(list);
    return arguments;
}

}  // namespace

int main() {
    // Paths and messages are UTF-8.
    SetConsoleOutputCP(CP_UTF8);
    InstallerSetup setup;
    setup.steamRoots = RegisteredSteamRoots();
    const fs::path here = ProgramFolder();
    setup.pluginFolders = {here, here / "plugins"};
    // The Windows games load only the .dll.
    setup.neededFiles.push_back(&OurPluginFiles()[1]);
    setup.version = DROVANA_VERSION;
    setup.lockGameFolder = LockGameFolder;
    return RunPluginCommand(Utf8Arguments(), setup, std::cout, std::cerr);
}
