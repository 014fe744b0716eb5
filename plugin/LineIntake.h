#pragma once

#include <cstddef>

#include "platform/GameLinkLayout.h"

namespace drovana::plugin {

using gamelink::kMaxLineBytes;
using gamelink::kMessageBlockBytes;

// A line as the game's log function takes it: valid UTF-8, NUL-terminated.
struct LineText {
    char text[kMaxLineBytes + 1] = {};
    std::size_t length = 0;
};

// Takes the line out of a message block of kMessageBlockBytes: the u16 little-endian length
// clamped to kMaxLineBytes, each invalid UTF-8 sequence and each NUL (which would end the text
// early) replaced by U+FFFD. Should replacements pass kMaxLineBytes, the text ends at the last
// whole character that fits.
void TakeLine(const unsigned char* block, LineText& line);

}  // namespace drovana::plugin
