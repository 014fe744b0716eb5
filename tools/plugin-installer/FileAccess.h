#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What drovana-plugin does with files; linux/ and win32/ implement it. Paths are UTF-8 texts in
// the system's own form: a Windows path keeps its drive and takes '\' where parts are joined.
namespace drovana::installer {

// The separator JoinPath puts between two parts: '/' on Linux, '\' on Windows.
char PathSeparator();
// Whether `c` separates parts: '/' on Linux, '/' and '\' on Windows.
bool IsPathSeparator(char c);
// "/x" on Linux; "C:\x" and "\\server\share" on Windows.
bool IsAbsolutePath(std::string_view path);
// How much of `path` is its root, which ParentPath keeps: the leading '/' on Linux; "C:", "C:\",
// "\" or "\\server\" on Windows.
std::size_t PathRootLength(std::string_view path);

enum class EntryKind {
    Missing,
    File,
    Folder,
    Link,  // LinkStatus only: a symbolic link, a Windows junction or another reparse point
    Other,
    Unknown,  // the entry cannot be looked at: `reason` says why
};

struct EntryStatus {
    EntryKind kind = EntryKind::Unknown;
    std::string reason;  // the system's reason for Unknown and Missing; empty otherwise
};

// What is at `path`, following links.
EntryStatus Status(const std::string& path);
// What is at `path` itself: a link is a Link, whatever it points to.
EntryStatus LinkStatus(const std::string& path);

// The names in a folder (without "." and ".."); false with the reason when it cannot be read.
bool ListFolder(const std::string& folder, std::vector<std::string>& names, std::string& reason);

enum class ReadOutcome { Read, SizeUnknown, TooLarge, CannotOpen, ReadFailed };

// A whole file of at most `limit` bytes; a file that shrinks meanwhile is read as far as it goes.
// SizeUnknown carries the system's reason.
ReadOutcome ReadFileUpTo(const std::string& file, std::size_t limit, std::string& content,
                         std::string& reason);

struct WriteFailure {
    bool opening = false;  // the file could not be made: `reason` says why (may be empty)
    std::string reason;
};

// Creates or truncates `file` and writes `bytes` into it, flushed to the system.
bool WriteNewFile(const std::string& file, std::string_view bytes, WriteFailure& failure);

struct MoveFailure {
    std::string reason;
    bool refusedOrBusy = false;  // access refused or the file held: on Windows, a running game
};

// Moves `from` to `to`, replacing a file there.
bool RenamePath(const std::string& from, const std::string& to, MoveFailure& failure);

// Removes a file, a link (never what it points to) or an empty folder. False when nothing was
// removed: `reason` is empty when there was nothing there.
bool RemovePath(const std::string& path, std::string& reason);

// Creates `folder` and the folders above it that are missing; false with the reason.
bool CreateFolders(const std::string& folder, std::string& reason);

// The same folder reached by two paths gives the same text (links resolved where the system
// resolves them); the path made plain when it cannot be resolved.
std::string Identity(const std::string& path);

}  // namespace drovana::installer
