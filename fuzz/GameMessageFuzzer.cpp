// Any 8-bit text through SendGameMessage into a message block of exactly 4096 bytes, so that
// AddressSanitizer sees any byte written past it. The block holds the u16 length of the UTF-8
// bytes written, those bytes (valid UTF-8, one character per input byte, cut only where the next
// character would not fit in 4094 bytes) and zeros up to its end; the plugin takes that line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzUtf8.h"
#include "gamelink/GameMessageChannel.h"
#include "gamelink/Windows1252.h"
#include "platform/GameLinkLayout.h"
#include "platform/fake/FakePlatform.h"

namespace drovana::fuzz {
namespace {

constexpr std::size_t kBlockBytes = gamelink::kMessageBlockBytes;
constexpr std::size_t kTextRoom = gamelink::kMaxLineBytes;

// What Windows-1252 can give for a byte: ASCII and 0xA0-0xFF stand for themselves, the five
// undefined bytes of 0x80-0x9F for the control characters of their value, the rest for
// characters above U+00FF.
bool IsCharacterOf(char32_t codePoint, unsigned char byte) {
    if (byte < 0x80 || byte >= 0xA0) {
        return codePoint == byte;
    }
    const bool undefined =
        byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
    return undefined ? codePoint == byte : codePoint > 0xFF;
}

void CheckBlock(const std::vector<std::byte>& block, std::string_view text,
                const fake::FakePlatform& fake) {
    const std::size_t length =
        std::to_integer<std::size_t>(block[0]) | (std::to_integer<std::size_t>(block[1]) << 8);
    Require(length <= kTextRoom, "the length leaves the text inside the block");
    std::string written(length, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        written[i] = static_cast<char>(std::to_integer<unsigned char>(block[2 + i]));
    }
    for (std::size_t i = 2 + length; i < kBlockBytes; ++i) {
        Require(block[i] == std::byte{0}, "the rest of the block is zero");
    }
    const auto characters = DecodeUtf8(written);
    Require(characters.has_value(), "the length ends on a character of valid UTF-8");
    Require(characters->size() <= text.size(), "no more characters than input bytes");
    for (std::size_t i = 0; i < characters->size(); ++i) {
        Require(IsCharacterOf((*characters)[i], static_cast<unsigned char>(text[i])),
                "each input byte becomes its character, in order");
    }
    if (characters->size() < text.size()) {
        const auto next = static_cast<unsigned char>(text[characters->size()]);
        Require(
            length + Windows1252ToUtf8(std::string(1, static_cast<char>(next))).size() > kTextRoom,
            "the text is cut only where the next character does not fit");
    }
    Require(fake.gameLines == std::vector<std::string>{written}, "the plugin takes the line");
    Require(fake.events.setCount.at("SCSMemoryReady") == 1, "the ready event is set once");
    Require(fake.sleeper.totalMilliseconds == 120, "one 120 ms wait");
}

}  // namespace
}  // namespace drovana::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace drovana;
    using namespace drovana::fuzz;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fake::FakePlatform fake;
    fake.installPlugin();
    // A fresh vector of exactly the block's size: its heap allocation ends where the block does.
    auto& block = fake.sharedMemory.blocks["SCSTelemetryLogInput"].bytes;
    block = std::vector<std::byte>(kBlockBytes, std::byte{0xAA});

    GameMessageChannel channel(fake.sharedMemory, fake.events, fake.sleeper);
    channel.SendGameMessage(text);
    CheckBlock(block, text, fake);
    return 0;
}
