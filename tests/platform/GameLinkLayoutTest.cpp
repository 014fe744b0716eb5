#include "platform/GameLinkLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace drovana::gamelink {
namespace {

// The bytes other programs rely on, written out by hand: a change of the layout fails here.
TEST(GameLinkLayout, TelemetryFieldsLieAtTheirOffsetsLittleEndian) {
    std::array<unsigned char, kTelemetryBlockBytes> expected{};
    expected[0] = 0x01;
    const unsigned char clock[] = {0x78, 0x56, 0x34, 0x12};  // 0x12345678
    const unsigned char speed[] = {0x00, 0x00, 0x20, 0xC0};  // -2.5F
    const unsigned char limit[] = {0x00, 0x00, 0xC8, 0x41};  // 25.0F
    std::memcpy(&expected[41], clock, 4);
    std::memcpy(&expected[45], speed, 4);
    std::memcpy(&expected[49], limit, 4);

    std::array<unsigned char, kTelemetryBlockBytes> block{};
    const TelemetryFields fields{.flag = 1, .clock = 0x12345678U, .speed = -2.5F, .limit = 25.0F};
    EncodeTelemetry(fields, block.data());
    EXPECT_EQ(block, expected);
    EXPECT_EQ(DecodeTelemetry(expected.data()), fields);
}

TEST(GameLinkLayout, EncodingTheTelemetryLeavesTheOtherBytesAlone) {
    std::vector<std::byte> block(kTelemetryBlockBytes + 2, std::byte{0xAA});
    EncodeTelemetry({}, block.data());
    for (std::size_t i = 0; i < block.size(); ++i) {
        const bool field = i == 0 || (i >= 41 && i < 53);
        EXPECT_EQ(block[i], field ? std::byte{0} : std::byte{0xAA}) << "byte " << i;
    }
}

struct LineCase {
    const char* name;
    std::string text;
    std::vector<unsigned char> head;  // the block's first bytes after encoding
    std::size_t decodedLength;
};

class LineEncoding : public testing::TestWithParam<LineCase> {};

TEST_P(LineEncoding, StoresLengthTextAndZerosAfterIt) {
    const LineCase& c = GetParam();
    std::vector<unsigned char> block(kMessageBlockBytes, 0x5A);  // a longer line before
    EncodeLine(c.text.data(), c.text.size(), block.data());
    ASSERT_TRUE(std::equal(c.head.begin(), c.head.end(), block.begin()));
    const std::size_t stored = 2 + c.decodedLength;
    for (std::size_t i = stored; i < kMessageBlockBytes; ++i) {
        ASSERT_EQ(block[i], 0) << "byte " << i;
    }
    EXPECT_EQ(DecodeLineLength(block.data()), c.decodedLength);
}

const LineCase kLineCases[] = {
    {.name = "Empty", .text = "", .head = {0, 0}, .decodedLength = 0},
    {.name = "Utf8CountsBytes",
     .text = "ab\xC3\xA9",
     .head = {4, 0, 'a', 'b', 0xC3, 0xA9},
     .decodedLength = 4},
    {.name = "LengthAbove255UsesTheHighByte",
     .text = std::string(300, 'x'),
     .head = {0x2C, 0x01, 'x'},
     .decodedLength = 300},
    {.name = "LongestLineFills4094Bytes",
     .text = std::string(4094, 'y'),
     .head = {0xFE, 0x0F, 'y'},
     .decodedLength = 4094},
    {.name = "LongerIsCutTo4094",
     .text = std::string(5000, 'z'),
     .head = {0xFE, 0x0F, 'z'},
     .decodedLength = 4094},
};

INSTANTIATE_TEST_SUITE_P(GameLinkLayout, LineEncoding, testing::ValuesIn(kLineCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(GameLinkLayout, AStoredLengthPastTheBlockReadsAsTheLongestLine) {
    const unsigned char block[] = {0xFF, 0xFF};
    EXPECT_EQ(DecodeLineLength(block), kMaxLineBytes);
}

TEST(GameLinkLayout, NamesHaveTheirPosixAndBareForms) {
    EXPECT_STREQ(kTelemetryBlock.path, "/SCSTelemetryExample");
    EXPECT_STREQ(kTelemetryBlock.name(), "SCSTelemetryExample");
    EXPECT_STREQ(kMessageBlock.name(), "SCSTelemetryLogInput");
    EXPECT_STREQ(kCompleteSignal.name(), "SCSMemoryComplete");
    EXPECT_STREQ(kReadySignal.path, "/SCSMemoryReady");
}

}  // namespace
}  // namespace drovana::gamelink
