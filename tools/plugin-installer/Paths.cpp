#include "Paths.h"

#include <vector>

#include "FileAccess.h"

namespace drovana::installer {

namespace {

std::size_t WithoutTrailingSeparators(std::string_view path, std::size_t end) {
    const std::size_t root = PathRootLength(path);
    while (end > root && IsPathSeparator(path[end - 1])) {
        --end;
    }
    return end;
}

}  // namespace

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && !IsPathSeparator(path.back()) && PathRootLength(path) != path.size()) {
        path += PathSeparator();
    }
    path += name;
    return path;
}

std::string ParentPath(std::string_view path) {
    const std::size_t root = PathRootLength(path);
    if (path.size() <= root) {
        return std::string(path);
    }
    if (IsPathSeparator(path.back())) {
        return std::string(path.substr(0, WithoutTrailingSeparators(path, path.size())));
    }
    std::size_t cut = path.size();
    while (cut > root && !IsPathSeparator(path[cut - 1])) {
        --cut;
    }
    return std::string(path.substr(0, WithoutTrailingSeparators(path, cut)));
}

std::string FileName(std::string_view path) {
    const std::size_t root = PathRootLength(path);
    std::size_t start = path.size();
    while (start > root && !IsPathSeparator(path[start - 1])) {
        --start;
    }
    return std::string(path.substr(start));
}

std::string NormalPath(std::string_view path) {
    const std::size_t root = PathRootLength(path);
    std::string normal(path.substr(0, root));
    for (char& c : normal) {
        c = IsPathSeparator(c) ? PathSeparator() : c;
    }
    std::vector<std::string_view> parts;
    for (std::size_t at = root; at < path.size();) {
        std::size_t end = at;
        while (end < path.size() && !IsPathSeparator(path[end])) {
            ++end;
        }
        const std::string_view part = path.substr(at, end - at);
        if (part == ".." && !parts.empty() && parts.back() != "..") {
            parts.pop_back();
        } else if (part == ".." && parts.empty() && root > 0) {
            // Above the root is the root.
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        normal += (i == 0 ? "" : std::string(1, PathSeparator()));
        normal += parts[i];
    }
    return normal.empty() && !path.empty() ? "." : normal;
}

bool ReadWholeFile(const std::string& file, std::size_t limit, std::string& content,
                   std::string& error) {
    const EntryStatus status = Status(file);
    if (status.kind != EntryKind::File) {
        error = status.reason.empty() ? "not a file" : status.reason;
        return false;
    }
    std::string reason;
    switch (ReadFileUpTo(file, limit, content, reason)) {
        case ReadOutcome::Read:
            return true;
        case ReadOutcome::SizeUnknown:
            error = reason;
            return false;
        case ReadOutcome::TooLarge:
            error = "larger than " + std::to_string(limit) + " bytes";
            return false;
        case ReadOutcome::CannotOpen:
            error = "cannot be opened for reading";
            return false;
        case ReadOutcome::ReadFailed:
            break;
    }
    error = "could not be read";
    return false;
}

}  // namespace drovana::installer
