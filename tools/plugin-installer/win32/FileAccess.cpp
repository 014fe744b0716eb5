/*
 * Does the installer's path and file work on Windows behind an interface of UTF-8 strings: each
 * call widens its path, asks Win32, and turns a failure into an errno-style kind and a readable
 * reason. CrtErrno is the centre of this, because callers branch on a few classes such as
 * "missing" or "refused" and not on the many Win32 codes. Functions that report a reason read
 * GetLastError directly after the failing call, before another system call can replace it.
 */
#include "FileAccess.h"

#include <windows.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "Paths.h"
#include "platform/win32/FileHandles.h"
#include "platform/win32/UniqueHandle.h"
#include "platform/win32/WideText.h"

namespace drovana::installer {

namespace {

// The C library's error number for a Win32 error, as its own file calls set it.
int CrtErrno(DWORD code) {
    // The groups matter more than the exact numbers: ENOENT makes Failed answer Missing and
    // RemovePath stay silent, and EACCES makes RenamePath set refusedOrBusy. Moving a code to
    // another group changes what those functions do.
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        // A file that another program holds open counts as refused, just like one without
        // permission.
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_CURRENT_DIRECTORY:
        case ERROR_NETWORK_ACCESS_DENIED:
        case ERROR_CANNOT_MAKE:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        default:
            return EINVAL;
    }
}

// The reasons in the C library's words ("Permission denied"), where the checks and moves say
// why; removing says it in the system's words ("Access is denied").
std::string CrtReason(int number) {
    return std::strerror(number);
}

// The argument's type picks the overload: a DWORD is a Win32 code and is mapped first, an int is
// already an errno. A Win32 code stored in an int would be looked up as the wrong number.
std::string CrtReason(DWORD code) {
    return CrtReason(CrtErrno(code));
}

// The system's text ends in a full stop and a line break, which are cut so that the reason fits
// inside a sentence: "Access is denied.\r\n" becomes "Access is denied". When there is no text for
// the code, length is 0 and the result is "error " with the number.
std::string SystemReason(DWORD code) {
    std::array<wchar_t, 512> buffer{};
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                       buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
    std::string text = WideToUtf8(std::wstring_view(buffer.data(), length));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
        text.pop_back();
    }
    return text.empty() ? "error " + std::to_string(code) : text;
}

// Only ENOENT proves that nothing is there. Other failures give Unknown, so that an entry that
// could not be examined is not taken for a missing one.
EntryStatus Failed(DWORD code) {
    const int number = CrtErrno(code);
    return {number == ENOENT ? EntryKind::Missing : EntryKind::Unknown, CrtReason(number)};
}

EntryStatus FromAttributes(DWORD attributes) {
    return {(attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder : EntryKind::File, {}};
}

// Symbolic links and junctions; other reparse points (cloud files, deduplicated ones) are what
// their attributes say.
bool IsLinkTag(const std::wstring& path) {
    // FindFirstFileW describes the entry itself, not what it leads to. dwReserved0 holds a reparse
    // tag only if the entry has the reparse attribute, so the caller checks that attribute first.
    WIN32_FIND_DATAW entry{};
    const FindHandle find(FindFirstFileW(path.c_str(), &entry));
    return find.get() != INVALID_HANDLE_VALUE && (entry.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
                                                  entry.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

}  // namespace

char PathSeparator() {
    return '\\';
}

bool IsPathSeparator(char c) {
    return c == '\\' || c == '/';
}

// "C:\\Games" and "\\\\server\\share" are absolute. "C:Games" and "\\Games" are not, because they
// still depend on the current folder or drive.
bool IsAbsolutePath(std::string_view path) {
    const bool drive = path.size() >= 3 && path[1] == ':' && IsPathSeparator(path[2]) &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    const bool share = path.size() >= 3 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]) &&
                       !IsPathSeparator(path[2]);
    return drive || share;
}

// The length of the part that has no parent: 3 for "C:\\a", 2 for "C:a", 1 for "\\a", 0 for "a".
// For a network path it is the server with its separator: in "\\\\srv\\share" the scan starts at
// 2, stops at the separator at 5 and gives 6.
std::size_t PathRootLength(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':' && !IsPathSeparator(path[0])) {
        return path.size() > 2 && IsPathSeparator(path[2]) ? 3 : 2;
    }
    if (path.size() >= 3 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]) &&
        !IsPathSeparator(path[2])) {
        std::size_t end = 2;
        while (end < path.size() && !IsPathSeparator(path[end])) {
            ++end;
        }
        return end < path.size() ? end + 1 : end;
    }
    return !path.empty() && IsPathSeparator(path[0]) ? 1 : 0;
}

// Follows links, whereas LinkStatus describes the link itself. GetFileAttributesW does not follow
// them, so a reparse point is opened and its target asked; a link whose target is gone comes out
// as Missing.
EntryStatus Status(const std::string& path) {
    const std::wstring wide = Utf8ToWide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return Failed(GetLastError());
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return FromAttributes(attributes);
    }
    // What the link leads to.
    const UniqueHandle target(CreateFileW(
        wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // FILE_FLAG_BACKUP_SEMANTICS above is what lets CreateFileW open a folder; without it a link
    // to a folder would fail here.
    BY_HANDLE_FILE_INFORMATION information{};
    if (!target || !GetFileInformationByHandle(target.get(), &information)) {
        return Failed(GetLastError());
    }
    return FromAttributes(information.dwFileAttributes);
}

EntryStatus LinkStatus(const std::string& path) {
    const std::wstring wide = Utf8ToWide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return Failed(GetLastError());
    }
    // The tag is looked up only for reparse points, which saves a second search for ordinary
    // entries and keeps dwReserved0 meaningful.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsLinkTag(wide)) {
        return {EntryKind::Link, {}};
    }
    return FromAttributes(attributes);
}

// Adds to names without clearing it, and gives bare names, not paths. The reason is set only when
// the result is false.
bool ListFolder(const std::string& folder, std::vector<std::string>& names, std::string& reason) {
    WIN32_FIND_DATAW entry{};
    const FindHandle find(FindFirstFileW(Utf8ToWide(JoinPath(folder, "*")).c_str(), &entry));
    if (find.get() == INVALID_HANDLE_VALUE) {
        reason = CrtReason(GetLastError());
        return false;
    }
    do {
        const std::wstring_view name = entry.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(WideToUtf8(name));
        }
    } while (FindNextFileW(find.get(), &entry));
    return true;
}

// The content is meant for use only when the outcome is Read. A file of exactly limit bytes is
// still accepted, and a larger one is turned down before memory is set aside for it. A missing
// file gives SizeUnknown, other opening errors CannotOpen.
ReadOutcome ReadFileUpTo(const std::string& file, std::size_t limit, std::string& content,
                         std::string& reason) {
    const UniqueHandle handle(CreateFileW(Utf8ToWide(file).c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
        const int number = CrtErrno(GetLastError());
        reason = CrtReason(number);
        return number == ENOENT ? ReadOutcome::SizeUnknown : ReadOutcome::CannotOpen;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle.get(), &size)) {
        reason = CrtReason(GetLastError());
        return ReadOutcome::SizeUnknown;
    }
    if (static_cast<unsigned long long>(size.QuadPart) > limit) {
        return ReadOutcome::TooLarge;
    }
    content.assign(static_cast<std::size_t>(size.QuadPart), '\0');
    std::size_t filled = 0;
    // One ReadFile may deliver less than asked for, so reading goes on until the size measured
    // above is reached. If the file has shrunk meanwhile, got is 0 and the resize below drops the
    // unfilled zeros.
    while (filled < content.size()) {
        DWORD got = 0;
        if (!ReadFile(handle.get(), content.data() + filled,
                      static_cast<DWORD>(content.size() - filled), &got, nullptr)) {
            return ReadOutcome::ReadFailed;
        }
        if (got == 0) {
            break;
        }
        filled += got;
    }
    content.resize(filled);
    return ReadOutcome::Read;
}

// CREATE_ALWAYS empties a file that already exists, despite the function's name. failure is filled
// in only when opening fails; if WriteAll fails, it stays as the caller passed it.
bool WriteNewFile(const std::string& file, std::string_view bytes, WriteFailure& failure) {
    const UniqueHandle handle(CreateFileW(Utf8ToWide(file).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                          nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle) {
        failure.opening = true;
        failure.reason = CrtReason(GetLastError());
        return false;
    }
    return WriteAll(handle.get(), bytes);
}

// Replaces an existing file at the target. MOVEFILE_COPY_ALLOWED lets a file go to another volume,
// where the move is a copy followed by a delete and so not a single step.
bool RenamePath(const std::string& from, const std::string& to, MoveFailure& failure) {
    if (MoveFileExW(Utf8ToWide(from).c_str(), Utf8ToWide(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        return true;
    }
    const int number = CrtErrno(GetLastError());
    failure.reason = CrtReason(number);
    failure.refusedOrBusy = number == EACCES;
    return false;
}

// False with an empty reason means that there was nothing to remove; false with a reason is a real
// failure. A folder must be empty, since RemoveDirectoryW does not remove contents.
bool RemovePath(const std::string& path, std::string& reason) {
    const std::wstring wide = Utf8ToWide(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = GetLastError();
        reason = CrtErrno(code) == ENOENT ? std::string() : SystemReason(code);
        return false;
    }
    // A junction or a link to a folder goes as a folder does: the link alone.
    const bool removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                             ? RemoveDirectoryW(wide.c_str())
                             : DeleteFileW(wide.c_str());
    reason = removed ? std::string() : SystemReason(GetLastError());
    return removed;
}

// Works from the top down by calling itself for the parent: with only C:\\a present, C:\\a\\b\\c
// makes b and then c. Folders already made stay if a later one fails.
bool CreateFolders(const std::string& folder, std::string& reason) {
    const EntryStatus status = Status(folder);
    if (status.kind == EntryKind::Folder) {
        return true;
    }
    if (status.kind != EntryKind::Missing) {
        reason = status.kind == EntryKind::Unknown ? status.reason : CrtReason(ENOTDIR);
        return false;
    }
    const std::string parent = ParentPath(folder);
    // A root may be its own parent, and comparing the two ends the recursion there.
    if (!parent.empty() && parent != folder && !CreateFolders(parent, reason)) {
        return false;
    }
    if (CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr)) {
        return true;
    }
    const DWORD code = GetLastError();
    // Another process may have made the folder since the check above, which is as good as having
    // made it here; a file of that name is still an error.
    if (code == ERROR_ALREADY_EXISTS && Status(folder).kind == EntryKind::Folder) {
        return true;
    }
    reason = CrtReason(code);
    return false;
}

// Gives a path one spelling for comparison by making it absolute and then normal. The name alone
// is worked on, so links are not resolved and the path need not exist.
std::string Identity(const std::string& path) {
    const std::wstring wide = Utf8ToWide(path);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            return NormalPath(path);
        }
        // On success the length leaves out the terminator; when the buffer is too small it is the
        // size needed, terminator included. A full path of 300 characters first gives 301, the
        // buffer grows from 260 to 301, and the next call gives 300, which fits.
        if (length < full.size()) {
            full.resize(length);
            return NormalPath(WideToUtf8(full));
        }
        full.resize(length);
    }
}

}  // namespace drovana::installer
