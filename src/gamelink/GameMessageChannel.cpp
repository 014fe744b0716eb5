/*
 * Passes one text line to another process through a shared block that holds a two-byte length
 * followed by UTF-8 text. SendGameMessage first probes for one event, pauses, then opens the
 * second event and the block, and signals only after the block is filled. A failed open or map
 * drops the line silently.
 */
#include "gamelink/GameMessageChannel.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gamelink/Windows1252.h"

namespace drovana {
namespace {

constexpr std::string_view kCompleteEvent = "SCSMemoryComplete";
constexpr std::string_view kReadyEvent = "SCSMemoryReady";
constexpr std::string_view kMessageBlock = "SCSTelemetryLogInput";
constexpr std::size_t kBlockSize = 4096;
constexpr std::size_t kMaxTextBytes = kBlockSize - 2;
constexpr int kPacingMilliseconds = 120;

// Longest prefix of at most `limit` bytes that does not split a UTF-8 sequence.
std::size_t FittingUtf8Length(const std::string& utf8, std::size_t limit) {
    if (utf8.size() <= limit) {
        return utf8.size();
    }
    std::size_t cut = limit;
    // The byte at the cut is the first one left out; while it is a continuation byte, its
    // character would be split. A three-byte character starting at 4093 moves the cut from 4094 to
    // 4093.
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return cut;
}

void WriteLine(SharedMemoryView& view, std::string_view ansiText) {
    std::byte* block = view.data();
    std::memset(block, 0, kBlockSize);
    const std::string utf8 = Windows1252ToUtf8(ansiText);
    const std::size_t length = FittingUtf8Length(utf8, kMaxTextBytes);
    // Low byte first: length 300 is stored as 0x2C, 0x01.
    block[0] = static_cast<std::byte>(length & 0xFF);
    block[1] = static_cast<std::byte>((length >> 8) & 0xFF);
    std::memcpy(block + 2, utf8.data(), length);
}

}  // namespace

void GameMessageChannel::SendGameMessage(std::string_view ansiText) {
    {
        // Only the event's existence matters; it is not waited on, and it closes at the end of
        // this scope.
        auto complete = events_.open(kCompleteEvent, NamedEvents::Access::Full);
        if (!complete) {
            return;  // no plugin: the line is dropped without waiting
        }
        sleeper_.sleepMilliseconds(kPacingMilliseconds);
    }
    auto ready = events_.open(kReadyEvent, NamedEvents::Access::ModifyState);
    auto block = sharedMemory_.open(kMessageBlock, SharedMemory::Access::ReadWrite);
    if (!ready || !block) {
        return;
    }
    {
        auto view = block->map(kBlockSize);
        if (!view) {
            return;
        }
        WriteLine(*view, ansiText);
    }  // the line is in the block once the view is gone
    ready->set();
}

}  // namespace drovana
