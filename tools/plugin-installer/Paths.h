#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace drovana::installer {

// Paths to and from UTF-8, the encoding of Steam's files and of our output on every system.
std::filesystem::path PathFromUtf8(std::string_view text);
std::string Utf8(const std::filesystem::path& path);

// Reads a whole file of at most `limit` bytes; false with a message in `error` otherwise.
bool ReadWholeFile(const std::filesystem::path& file, std::size_t limit, std::string& content,
                   std::string& error);

// The system's message for an error code, as one line.
std::string Describe(const std::error_code& error);

}  // namespace drovana::installer
