/*
 * Feeds message blocks to TakeLine and checks that what comes out is valid UTF-8, ends in a zero
 * byte and stays within the line limit. Taken builds the block and runs the call, so a test states
 * just the text and the length that the block claims. Those two are separate, which lets a test
 * claim more bytes than it wrote.
 */
#include "LineIntake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace drovana::plugin {
namespace {

// U+FFFD in UTF-8. It takes three bytes where the bad byte took one, so a repaired line can be
// longer than its input.
const std::string kReplacement = "\xEF\xBF\xBD";

std::string Taken(const std::string& text, std::size_t length) {
    std::vector<unsigned char> block(kMessageBlockBytes, 0);
    // The length goes in low byte first, and the text follows from byte 2: 4094 is 0x0FFE, stored
    // as FE 0F.
    block[0] = static_cast<unsigned char>(length & 0xFFU);
    block[1] = static_cast<unsigned char>(length >> 8U);
    // The copy is capped so that a long text cannot run past the end of the block.
    std::copy(text.begin(), text.begin() + static_cast<long>(std::min(text.size(), kMaxLineBytes)),
              block.begin() + 2);
    LineText line;
    TakeLine(block.data(), line);
    EXPECT_EQ(line.text[line.length], '\0');
    return std::string(line.text, line.length);
}

struct IntakeCase {
    const char* name;
    std::string text;
    std::string expected;
};

// A sequence that starts correctly and breaks off costs one replacement, so E2 82 before z gives
// one. Bytes that can never form a character cost one each, so E0 80 AF gives three. A zero byte
// is replaced as well, since it would end the line early for a reader of C strings.
const IntakeCase kCases[] = {
    {.name = "ascii", .text = "Full day drive time: 4:30", .expected = "Full day drive time: 4:30"},
    {.name = "empty", .text = "", .expected = ""},
    {.name = "two three and four byte characters",
     .text = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x9A\x9A",
     .expected = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x9A\x9A"},
    {.name = "lone continuation byte", .text = "a\x80z", .expected = "a" + kReplacement + "z"},
    {.name = "never a lead byte", .text = "\xFF\xFE", .expected = kReplacement + kReplacement},
    {.name = "overlong encoding", .text = "\xC0\xAF", .expected = kReplacement + kReplacement},
    {.name = "overlong three bytes",
     .text = "\xE0\x80\xAF",
     .expected = kReplacement + kReplacement + kReplacement},
    {.name = "surrogate",
     .text = "\xED\xA0\x80",
     .expected = kReplacement + kReplacement + kReplacement},
    {.name = "past U+10FFFF",
     .text = "\xF4\x90\x80\x80",
     .expected = kReplacement + kReplacement + kReplacement + kReplacement},
    {.name = "cut sequence is one replacement",
     .text = "\xE2\x82z",
     .expected = kReplacement + "z"},
    {.name = "cut sequence at the end", .text = "ok\xF0\x9F\x9A", .expected = "ok" + kReplacement},
    {.name = "zero byte inside",
     .text = std::string("a\0b", 3),
     .expected = "a" + kReplacement + "b"},
};

TEST(LineIntakeTest, ValidUtf8Out) {
    for (const auto& c : kCases) {
        EXPECT_EQ(Taken(c.text, c.text.size()), c.expected) << c.name;
    }
}

TEST(LineIntakeTest, LengthPastTheBlockIsClamped) {
    EXPECT_EQ(Taken(std::string(4094, 'q'), 0xFFFF), std::string(4094, 'q'));
    // 4095 is the smallest length past the limit, one more than the block can hold.
    EXPECT_EQ(Taken(std::string(4094, 'q'), 4095), std::string(4094, 'q'));
}

TEST(LineIntakeTest, ReplacementsThatWouldPassTheLimitEndAtAWholeCharacter) {
    // 4092 bytes plus a three-byte replacement would be 4095, so the line ends before it rather
    // than with part of a character. With 4091 the sum is exactly 4094 and the replacement stays.
    const std::string text = std::string(4092, 'a') + "\xFF\xFF";
    const std::string taken = Taken(text, text.size());
    EXPECT_EQ(taken, std::string(4092, 'a'));
    const std::string fits = std::string(4091, 'a') + "\xFF";
    EXPECT_EQ(Taken(fits, fits.size()), std::string(4091, 'a') + kReplacement);
}

}  // namespace
}  // namespace drovana::plugin
