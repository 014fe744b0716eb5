/*
 * Carries out the installer's file operations on Linux through std::filesystem and streams.
 * Failures come back as return values and reason texts, with the error_code overloads used so that
 * an ordinary file system error does not throw. Status and LinkStatus share StatusFrom, which
 * turns the library's file types into EntryKind.
 */
#include "FileAccess.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace drovana::installer {

namespace fs = std::filesystem;

namespace {

// The system's message for an error code, as one line.
std::string Describe(const std::error_code& error) {
    // Trailing line ends, blanks and full stops go, so that callers can continue the sentence
    // after the message.
    std::string message = error.message();
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    return message;
}

EntryStatus StatusFrom(const fs::file_status& status, const std::error_code& error) {
    switch (status.type()) {
        // `none` means the lookup itself failed, for instance in a folder that may not be
        // searched. It stays apart from Missing because the entry may well exist.
        case fs::file_type::none:
            return {EntryKind::Unknown, Describe(error)};
        case fs::file_type::not_found:
            return {EntryKind::Missing, Describe(error)};
        case fs::file_type::regular:
            return {EntryKind::File, {}};
        case fs::file_type::directory:
            return {EntryKind::Folder, {}};
        case fs::file_type::symlink:
            return {EntryKind::Link, {}};
        default:
            return {EntryKind::Other, {}};
    }
}

}  // namespace

char PathSeparator() {
    return '/';
}

bool IsPathSeparator(char c) {
    return c == '/';
}

bool IsAbsolutePath(std::string_view path) {
    return path.starts_with('/');
}

std::size_t PathRootLength(std::string_view path) {
    return path.starts_with('/') ? 1 : 0;
}

// Follows links, so a link whose target is gone counts as Missing; LinkStatus reports the same
// entry as Link.
EntryStatus Status(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return StatusFrom(status, error);
}

EntryStatus LinkStatus(const std::string& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    return StatusFrom(status, error);
}

bool ListFolder(const std::string& folder, std::vector<std::string>& names, std::string& reason) {
    std::error_code error;
    // When opening or advancing fails, the loop ends with `error` set; names gathered until then
    // stay in `names`.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    reason = error ? Describe(error) : std::string();
    return !error;
}

ReadOutcome ReadFileUpTo(const std::string& file, std::size_t limit, std::string& content,
                         std::string& reason) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(file, error);
    if (error) {
        reason = Describe(error);
        return ReadOutcome::SizeUnknown;
    }
    // A file of exactly `limit` bytes is still read.
    if (size > limit) {
        return ReadOutcome::TooLarge;
    }
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return ReadOutcome::CannotOpen;
    }
    content.assign(static_cast<std::size_t>(size), '\0');
    stream.read(content.data(), static_cast<std::streamsize>(content.size()));
    // The file may have shrunk since its size was taken; cutting to gcount leaves no padding zeros
    // at the end.
    content.resize(static_cast<std::size_t>(stream.gcount()));
    return stream.bad() ? ReadOutcome::ReadFailed : ReadOutcome::Read;
}

bool WriteNewFile(const std::string& file, std::string_view bytes, WriteFailure& failure) {
    // Cleared first so that an old error from some earlier call is not reported as the reason for
    // this one.
    errno = 0;
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    if (!stream) {
        failure.opening = true;
        if (errno != 0) {
            failure.reason = Describe(std::error_code(errno, std::generic_category()));
        }
        return false;
    }
    // Flushing and closing before the result is taken brings out errors that buffering would hide,
    // such as a full disk. An existing file of this name is emptied by the opening.
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    stream.flush();
    if (stream) {
        stream.close();
    }
    return !stream.fail();
}

bool RenamePath(const std::string& from, const std::string& to, MoveFailure& failure) {
    std::error_code error;
    // An existing file at `to` is replaced in one step, so a reader sees the old or the new one.
    // The rename fails if the two paths lie on different file systems.
    fs::rename(from, to, error);
    if (error) {
        failure.reason = Describe(error);
        failure.refusedOrBusy =
            error == std::errc::permission_denied || error == std::errc::device_or_resource_busy;
    }
    return !error;
}

bool RemovePath(const std::string& path, std::string& reason) {
    std::error_code error;
    // False with an empty reason means that there was nothing to remove. A link is removed itself,
    // not its target.
    const bool removed = fs::remove(path, error);
    reason = error ? Describe(error) : std::string();
    return removed;
}

bool CreateFolders(const std::string& folder, std::string& reason) {
    std::error_code error;
    fs::create_directories(folder, error);
    reason = error ? Describe(error) : std::string();
    // Folders that exist already are a success, though create_directories returns false for them;
    // hence the test of `error`.
    return !error;
}

std::string Identity(const std::string& path) {
    std::error_code error;
    // Resolves links in the part of the path that exists and tidies the rest, so a missing folder
    // has an identity too.
    const fs::path canonical = fs::weakly_canonical(path, error);
    return error ? fs::path(path).lexically_normal().string() : canonical.string();
}

}  // namespace drovana::installer
