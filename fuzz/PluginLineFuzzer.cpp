// Any bytes as the plugin's message block (zeros past the input, exactly 4096 bytes on the heap,
// so that AddressSanitizer sees a read past it): the line taken is valid UTF-8 without a zero
// byte, NUL-terminated, at most 4094 bytes, and a valid line within the length comes out as it is.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "FuzzCheck.h"
#include "FuzzUtf8.h"
#include "LineIntake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace drovana;
    using namespace drovana::fuzz;
    const std::size_t used = size < plugin::kMessageBlockBytes ? size : plugin::kMessageBlockBytes;
    const auto block = std::make_unique<unsigned char[]>(plugin::kMessageBlockBytes);
    std::memcpy(block.get(), data, used);

    auto line = std::make_unique<plugin::LineText>();
    plugin::TakeLine(block.get(), *line);

    Require(line->length <= plugin::kMaxLineBytes, "at most 4094 bytes");
    Require(line->text[line->length] == '\0', "NUL-terminated");
    const std::string_view taken(line->text, line->length);
    Require(taken.find('\0') == std::string_view::npos, "no zero byte inside the text");
    Require(DecodeUtf8(taken).has_value(), "valid UTF-8");

    const std::size_t length = std::size_t{block[0]} | (std::size_t{block[1]} << 8U);
    const std::string_view sent(reinterpret_cast<const char*>(block.get()) + 2,
                                length < plugin::kMaxLineBytes ? length : plugin::kMaxLineBytes);
    if (DecodeUtf8(sent).has_value() && sent.find('\0') == std::string_view::npos) {
        Require(taken == sent, "a valid line comes out unchanged");
    }
    return 0;
}
