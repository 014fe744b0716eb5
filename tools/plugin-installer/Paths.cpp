#include "Paths.h"

#include <fstream>
#include <system_error>

namespace drovana::installer {

std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string Describe(const std::error_code& error) {
    std::string message = error.message();
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.')) {
        message.pop_back();
    }
    return message;
}

bool ReadWholeFile(const std::filesystem::path& file, std::size_t limit, std::string& content,
                   std::string& error) {
    std::error_code code;
    if (!std::filesystem::is_regular_file(file, code)) {
        error = code ? Describe(code) : "not a file";
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, code);
    if (code) {
        error = Describe(code);
        return false;
    }
    if (size > limit) {
        error = "larger than " + std::to_string(limit) + " bytes";
        return false;
    }
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        error = "cannot be opened for reading";
        return false;
    }
    content.assign(static_cast<std::size_t>(size), '\0');
    stream.read(content.data(), static_cast<std::streamsize>(content.size()));
    // A file that shrank meanwhile is read as far as it goes.
    content.resize(static_cast<std::size_t>(stream.gcount()));
    if (stream.bad()) {
        error = "could not be read";
        return false;
    }
    return true;
}

}  // namespace drovana::installer
