#include "app/win32/Profile.h"

#include <windows.h>
// after windows.h, which it needs
#include <shlobj.h>

#include <array>
#include <string_view>

#include "app/Messages.h"

namespace drovana::win32 {
namespace {

// Marks a profile whose voice pack has been copied: files the player removes afterwards (an
// alert not wanted) stay removed.
constexpr std::wstring_view kPackMarker = L".voice-pack-made";

std::wstring Wide(std::string_view text) {
    std::wstring wide(text.size(), L'\0');
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                             wide.data(), static_cast<int>(wide.size()));
    wide.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return wide;
}

void Tell(std::string_view message, const std::wstring& path, UINT icon) {
    const std::wstring text = Wide(message) + L"\n\n" + path;
    ::MessageBoxW(nullptr, text.c_str(), Wide(kProgramName).c_str(), icon | MB_OK);
}

std::wstring ProgramFolder() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            return {};
        }
        if (length < name.size()) {
            name.resize(length);
            return name.substr(0, name.find_last_of(L'\\'));
        }
        name.resize(name.size() * 2);
    }
}

bool MakeFolder(const std::wstring& folder) {
    if (::CreateDirectoryW(folder.c_str(), nullptr)) {
        return true;
    }
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring ProfileFolder(Game game) {
    std::array<wchar_t, MAX_PATH> appData{};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                  SHGFP_TYPE_CURRENT, appData.data()))) {
        return {};
    }
    return std::wstring(appData.data()) + L"\\Drovana\\" + (game == Game::Ats ? L"ats" : L"ets2");
}

// Copies the pack's .wav files into the current folder, keeping any file already there.
bool CopyVoicePack(const std::wstring& pack) {
    WIN32_FIND_DATAW entry{};
    HANDLE find = ::FindFirstFileW((pack + L"\\*.wav").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool copied = true;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            !::CopyFileW((pack + L"\\" + entry.cFileName).c_str(), entry.cFileName, TRUE) &&
            ::GetLastError() != ERROR_FILE_EXISTS) {
            copied = false;
        }
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    return copied;
}

void WriteMarker() {
    HANDLE file = ::CreateFileW(std::wstring(kPackMarker).c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    constexpr std::string_view note =
        "The voice pack was copied here at this profile's first start; remove this file to have "
        "drovana.exe copy the missing voice files again.\r\n";
    DWORD written = 0;
    ::WriteFile(file, note.data(), static_cast<DWORD>(note.size()), &written, nullptr);
    ::CloseHandle(file);
}

void BeginVoicePack(Game game) {
    if (::GetFileAttributesW(std::wstring(kPackMarker).c_str()) != INVALID_FILE_ATTRIBUTES) {
        return;
    }
    const std::wstring pack =
        ProgramFolder() + (game == Game::Ats ? L"\\voice-usa" : L"\\voice-eu");
    if (CopyVoicePack(pack)) {
        WriteMarker();
    } else {
        Tell(kVoicePackNotCopied, pack, MB_ICONWARNING);
    }
}

}  // namespace

bool EnterGameProfile(Game game) {
    const std::wstring profile = ProfileFolder(game);
    const std::wstring base = profile.substr(0, profile.find_last_of(L'\\'));
    if (profile.empty() || !MakeFolder(base) || !MakeFolder(profile) ||
        !::SetCurrentDirectoryW(profile.c_str())) {
        Tell(kProfileNotMade, profile.empty() ? L"%APPDATA%" : profile, MB_ICONERROR);
        return false;
    }
    BeginVoicePack(game);
    return true;
}

}  // namespace drovana::win32
