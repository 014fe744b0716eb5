#include "app/win32/Profile.h"

#include <windows.h>
// after windows.h, which it needs
#include <shlobj.h>

#include <array>
#include <string_view>

#include "app/Messages.h"

namespace drovana::win32 {
namespace {

// Paths in fixed buffers, joined with kernel32's string functions: the shell's folder functions
// give at most MAX_PATH characters, and std::wstring would add its code to the program.
using Path = std::array<wchar_t, MAX_PATH + 32>;

// Marks a profile whose voice pack has been copied: files the player removes afterwards (an
// alert not wanted) stay removed.
constexpr const wchar_t* kPackMarker = L".voice-pack-made";

// `base` + `tail` into `out`; false when the result does not fit.
bool Join(Path& out, const wchar_t* base, const wchar_t* tail) {
    const int baseLength = ::lstrlenW(base);
    if (baseLength + ::lstrlenW(tail) >= static_cast<int>(out.size())) {
        return false;
    }
    if (out.data() != base) {
        ::lstrcpynW(out.data(), base, baseLength + 1);
    }
    ::lstrcatW(out.data(), tail);
    return true;
}

void Tell(std::string_view message, const wchar_t* path, UINT icon) {
    std::array<wchar_t, 1024> text{};
    const int length =
        ::MultiByteToWideChar(CP_UTF8, 0, message.data(), static_cast<int>(message.size()),
                              text.data(), static_cast<int>(text.size()) - MAX_PATH - 40);
    text[static_cast<std::size_t>(length > 0 ? length : 0)] = L'\0';
    ::lstrcatW(text.data(), L"\n\n");
    ::lstrcatW(text.data(), path);
    ::MessageBoxW(nullptr, text.data(), L"Drovana", icon | MB_OK);
}

bool MakeFolder(const wchar_t* folder) {
    if (::CreateDirectoryW(folder, nullptr)) {
        return true;
    }
    const DWORD attributes = ::GetFileAttributesW(folder);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The voice pack beside the program: voice-usa for ats, voice-eu for ets2.
bool PackFolder(Game game, Path& pack) {
    const DWORD length = ::GetModuleFileNameW(nullptr, pack.data(), MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return false;
    }
    for (DWORD i = length; i > 0; --i) {
        if (pack[i - 1] == L'\\') {
            pack[i - 1] = L'\0';
            return Join(pack, pack.data(), game == Game::Ats ? L"\\voice-usa" : L"\\voice-eu");
        }
    }
    return false;
}

// Copies the pack's .wav files into the current folder, keeping any file already there.
bool CopyVoicePack(const wchar_t* pack) {
    Path pattern{};
    if (!Join(pattern, pack, L"\\*.wav")) {
        return false;
    }
    WIN32_FIND_DATAW entry{};
    HANDLE find = ::FindFirstFileW(pattern.data(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool copied = true;
    do {
        Path source{};
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            (!Join(source, pack, L"\\") || !Join(source, source.data(), entry.cFileName) ||
             (!::CopyFileW(source.data(), entry.cFileName, TRUE) &&
              ::GetLastError() != ERROR_FILE_EXISTS))) {
            copied = false;
        }
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    return copied;
}

void WriteMarker() {
    HANDLE file = ::CreateFileW(kPackMarker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_HIDDEN, nullptr);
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
    if (::GetFileAttributesW(kPackMarker) != INVALID_FILE_ATTRIBUTES) {
        return;
    }
    Path pack{};
    if (PackFolder(game, pack) && CopyVoicePack(pack.data())) {
        WriteMarker();
    } else {
        Tell(kVoicePackNotCopied, pack.data(), MB_ICONWARNING);
    }
}

}  // namespace

bool EnterGameProfile(Game game) {
    Path appData{};
    Path base{};
    Path profile{};
    const bool named = SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE,
                                                    nullptr, SHGFP_TYPE_CURRENT, appData.data())) &&
                       Join(base, appData.data(), L"\\Drovana") &&
                       Join(profile, base.data(), game == Game::Ats ? L"\\ats" : L"\\ets2");
    if (!named || !MakeFolder(base.data()) || !MakeFolder(profile.data()) ||
        !::SetCurrentDirectoryW(profile.data())) {
        Tell(kProfileNotMade, named ? profile.data() : L"%APPDATA%\\Drovana", MB_ICONERROR);
        return false;
    }
    BeginVoicePack(game);
    return true;
}

}  // namespace drovana::win32
