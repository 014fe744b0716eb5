#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Paths as UTF-8 texts (the encoding of Steam's files and of our output on every system), taken
// apart and joined as the system does (FileAccess.h: its separators and roots).
namespace drovana::installer {

// `folder` and `name` with the system's separator between them (none after one that is there);
// `name` is relative and kept as written.
std::string JoinPath(std::string_view folder, std::string_view name);

// The path without its last part: "/a/b" gives "/a", "/a" gives "/", "a" gives "", "a/b/" gives
// "a/b"; a root stays itself.
std::string ParentPath(std::string_view path);

// The last part: "b" of "/a/b", "" of "/a/b/".
std::string FileName(std::string_view path);

// The path with "." and "x/.." taken out, repeated and trailing separators dropped and the
// system's separator between the parts.
std::string NormalPath(std::string_view path);

// Reads a whole file of at most `limit` bytes; false with a message in `error` otherwise.
bool ReadWholeFile(const std::string& file, std::size_t limit, std::string& content,
                   std::string& error);

}  // namespace drovana::installer
