/*
 * Checks, lists, reads, saves and renames files and makes folders through Win32 calls. A save goes
 * into a fresh temporary file that replaces the target only once it is flushed and closed, so a
 * failure before the move leaves the old contents alone. The reason for a failure travels in the
 * thread's last-error code, which LastErrorText turns into text; it has to be read before another
 * Win32 call can replace it. The state kept between calls is cleanedTargets_, which limits the
 * cleanup of old temporaries to one per target.
 */
#include "platform/win32/Win32FileSystem.h"

#include <windows.h>

#include <array>
#include <cstdlib>

#include "platform/Wildcard.h"
#include "platform/win32/FileHandles.h"
#include "platform/win32/UniqueHandle.h"

namespace drovana {
namespace {

// Attributes of a failed query count as no file; hidden and read-only files do count.
bool IsRegularFile(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string LastErrorText() {
    // Taken before anything else, as the calls below may set a code of their own.
    const DWORD code = ::GetLastError();
    std::array<char, 512> buffer{};
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                         0, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
    std::string text(buffer.data(), length);
    // System messages end in a line break: "Access is denied.\r\n" becomes "Access is denied." A
    // code without a message leaves the text empty and gives, say, "error 5".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text.empty() ? "error " + std::to_string(code) : text;
}

// A new, empty file beside `target` that no one else has open.
UniqueHandle CreateTemporaryFile(const std::string& target, std::string& temporaryName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Process 4321 saving a.cfg tries a.cfg.tmp-4321-0 first, then -1. RemoveStaleTemporaries
        // parses the process id back out of this name, so the two must change together.
        temporaryName = target + ".tmp-" + std::to_string(::GetCurrentProcessId()) + "-" +
                        std::to_string(attempt);
        UniqueHandle file(::CreateFileA(temporaryName.c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        // Only a taken name is worth another number. Other failures return the empty handle at
        // once; destroying an empty handle makes no Win32 call, so writeFile can still read the
        // last error.
        if (file || ::GetLastError() != ERROR_FILE_EXISTS) {
            return file;
        }
    }
    return UniqueHandle();
}

// When in doubt the answer is false: a process that exists but may not be opened counts as alive,
// and its file stays.
bool ProcessIsGone(unsigned long id) {
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, id);
    if (process == nullptr) {
        return ::GetLastError() == ERROR_INVALID_PARAMETER;  // no process has that id
    }
    // A process handle is signalled once the process has ended, and an ended process can still be
    // opened while others hold handles to it. The zero timeout only asks and does not wait.
    const bool ended = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended;
}

// Temporary files of saves whose process was killed before the move: they never touch the
// target, but would pile up save after save.
void RemoveStaleTemporaries(const std::string& target) {
    const std::string prefix = target + ".tmp-";
    WIN32_FIND_DATAA entry{};
    FindHandle find(::FindFirstFileA((prefix + "*").c_str(), &entry));
    if (find.get() == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::string name = entry.cFileName;
        // The search can also match on short 8.3 names, so the prefix is checked again. In a
        // do-while, continue goes to the condition, so the search still moves on.
        if (name.size() <= prefix.size() ||
            !EqualsIgnoreCase(name.substr(0, prefix.size()), prefix)) {
            continue;
        }
        const std::string rest = name.substr(prefix.size());
        char* end = nullptr;
        const unsigned long id = std::strtoul(rest.c_str(), &end, 10);
        // For the rest "4321-0" strtoul stops at the dash with id 4321. Names without digits or
        // without the dash are left alone, and so are this process's own temporaries, which may be
        // in use.
        if (end != rest.c_str() && *end == '-' && id != ::GetCurrentProcessId() &&
            ProcessIsGone(id)) {
            ::DeleteFileA(name.c_str());
        }
    } while (::FindNextFileA(find.get(), &entry));
}

}  // namespace

bool Win32FileSystem::fileExists(std::string_view name) {
    return !name.empty() && IsRegularFile(::GetFileAttributesA(std::string(name).c_str()));
}

std::vector<std::string> Win32FileSystem::listFiles(std::string_view pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry{};
    FindHandle find(::FindFirstFileA("*", &entry));
    if (find.get() == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        // FindFirstFileA's own matching also tries the short 8.3 names; ours sees the long
        // name only.
        if (IsRegularFile(entry.dwFileAttributes) && WildcardMatch(pattern, entry.cFileName)) {
            names.emplace_back(entry.cFileName);
        }
    } while (::FindNextFileA(find.get(), &entry));
    return names;
}

std::optional<std::string> Win32FileSystem::readFile(std::string_view name) {
    // Turns away folders and missing names before the open; an existing empty file still gives an
    // empty string, not nullopt.
    if (!fileExists(name)) {
        return std::nullopt;
    }
    UniqueHandle file(::CreateFileA(std::string(name).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        return std::nullopt;
    }
    std::string contents;
    std::array<char, 65536> chunk{};
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &got,
                        nullptr)) {
            // What was read so far is dropped, so a caller gets the contents to the end or
            // nothing.
            return std::nullopt;
        }
        // A successful read of zero bytes marks the end of the file.
        if (got == 0) {
            return contents;
        }
        contents.append(chunk.data(), got);
    }
}

bool Win32FileSystem::writeFile(std::string_view name, std::string_view contents,
                                std::string& error) {
    const std::string target(name);
    std::string temporaryName;
    UniqueHandle file = CreateTemporaryFile(target, temporaryName);
    if (!file) {
        error = LastErrorText();
        return false;
    }
    const bool written = WriteAll(file.get(), contents) && ::FlushFileBuffers(file.get());
    // Read before the handle is closed, since closing may change the last error.
    std::string reason = written ? std::string() : LastErrorText();
    // The file was opened without sharing, so it has to be closed before it can be moved or
    // deleted.
    file.reset();
    if (written && ::MoveFileExA(temporaryName.c_str(), target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // insert reports true only the first time, and only a successful save gets here.
        if (cleanedTargets_.insert(target).second) {
            RemoveStaleTemporaries(target);  // a run leaves none behind itself, so once is enough
        }
        return true;
    }
    // The move failed, not the write; its error is taken before DeleteFileA can replace it.
    if (written) {
        reason = LastErrorText();
    }
    ::DeleteFileA(temporaryName.c_str());
    error = reason;
    return false;
}

bool Win32FileSystem::createFolder(std::string_view path, std::string& error) {
    const std::string folder(path);
    // From the first separator past the drive ("C:\\") on, each prefix is one folder to make.
    for (std::size_t cut = folder.find_first_of("\\/", 3);;
         cut = folder.find_first_of("\\/", cut + 1)) {
        // For "C:\\a\\b" the cuts are 4 and npos, giving "C:\\a" and then the whole path. The loop
        // ends at npos, before cut + 1 could wrap round to 0.
        const std::string part = folder.substr(0, cut);
        if (!::CreateDirectoryA(part.c_str(), nullptr) &&
            ::GetLastError() != ERROR_ALREADY_EXISTS) {
            error = part + ": " + LastErrorText();
            return false;
        }
        if (cut == std::string::npos) {
            break;
        }
    }
    // ERROR_ALREADY_EXISTS also comes back when a file has the name, so the end result is checked
    // to be a folder.
    const DWORD attributes = ::GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        error = folder + ": not a folder";
        return false;
    }
    return true;
}

bool Win32FileSystem::renameFile(std::string_view from, std::string_view to, std::string& error) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists.
    if (::MoveFileExA(std::string(from).c_str(), std::string(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    error = LastErrorText();
    return false;
}

}  // namespace drovana
