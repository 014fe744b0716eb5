/*
 * Turns the raw bytes of a message block into a LineText that is valid UTF-8. TakeLine walks the
 * bytes once: RuleFor classifies the byte at the current position, ValidPrefix counts how many
 * bytes fit that rule, and Append copies either the whole character or U+FFFD. The walk then moves
 * on by the matched count, so one pass both checks and copies.
 */
#include "LineIntake.h"

#include <cstdint>
#include <cstring>

namespace drovana::plugin {
namespace {

constexpr unsigned char kReplacement[] = {0xEF, 0xBF, 0xBD};

struct SequenceRule {
    std::size_t length;              // bytes of the whole character, 0 for a byte that never leads
    unsigned char secondLow = 0x80;  // the second byte's range is narrower after some leads
    unsigned char secondHigh = 0xBF;
};

SequenceRule RuleFor(unsigned char lead) {
    if (lead >= 0x01 && lead <= 0x7F) {
        return {1};
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return {2};
    }
    // E0 and ED must be tested before the E1 to EF range, which contains ED and would let
    // surrogates through. The A0 minimum after E0 refuses overlong forms.
    if (lead == 0xE0) {
        return {3, 0xA0, 0xBF};
    }
    if (lead == 0xED) {
        return {3, 0x80, 0x9F};  // no surrogates
    }
    if (lead >= 0xE1 && lead <= 0xEF) {
        return {3};
    }
    if (lead == 0xF0) {
        return {4, 0x90, 0xBF};
    }
    if (lead >= 0xF1 && lead <= 0xF3) {
        return {4};
    }
    if (lead == 0xF4) {
        return {4, 0x80, 0x8F};  // nothing past U+10FFFF
    }
    return {0};
}

// How many bytes from `at` form a valid start of the character the rule describes.
std::size_t ValidPrefix(const unsigned char* at, std::size_t available, const SequenceRule& rule) {
    // Starts at 1 even for a byte that never leads, so the caller always advances. E2 82 41 gives
    // 2: one replacement stands for E2 82, and 41 is read afresh.
    std::size_t matched = 1;
    while (matched < rule.length && matched < available) {
        const unsigned char low = matched == 1 ? rule.secondLow : 0x80;
        const unsigned char high = matched == 1 ? rule.secondHigh : 0xBF;
        if (at[matched] < low || at[matched] > high) {
            break;
        }
        ++matched;
    }
    return matched;
}

bool Append(LineText& line, const unsigned char* bytes, std::size_t count) {
    // A replacement can be longer than what it replaces, so the output may outgrow the clamped
    // input. The terminating NUL has its own byte beyond kMaxLineBytes.
    if (line.length + count > kMaxLineBytes) {
        return false;
    }
    std::memcpy(line.text + line.length, bytes, count);
    line.length += count;
    return true;
}

}  // namespace

void TakeLine(const unsigned char* block, LineText& line) {
    const std::size_t length = gamelink::DecodeLineLength(block);
    const unsigned char* text = block + gamelink::kLineTextOffset;
    line.length = 0;
    std::size_t at = 0;
    while (at < length) {
        const SequenceRule rule = RuleFor(text[at]);
        const std::size_t matched = ValidPrefix(text + at, length - at, rule);
        const bool valid = rule.length != 0 && matched == rule.length;
        if (!(valid ? Append(line, text + at, matched)
                    : Append(line, kReplacement, sizeof kReplacement))) {
            break;
        }
        at += matched;
    }
    line.text[line.length] = '\0';
}

}  // namespace drovana::plugin
