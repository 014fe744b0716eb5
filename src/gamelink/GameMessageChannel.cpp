#include "gamelink/GameMessageChannel.h"

#include <string>

#include "gamelink/Windows1252.h"
#include "platform/GameLinkLayout.h"

namespace drovana {
namespace {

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
    const std::string utf8 = Windows1252ToUtf8(ansiText);
    gamelink::EncodeLine(utf8.data(), FittingUtf8Length(utf8, gamelink::kMaxLineBytes),
                         view.data());
}

}  // namespace

void GameMessageChannel::SendGameMessage(std::string_view ansiText) {
    {
        auto complete = events_.open(gamelink::kCompleteSignal.name(), NamedEvents::Access::Full);
        if (!complete) {
            return;  // no plugin: the line is dropped without waiting
        }
        sleeper_.sleepMilliseconds(kPacingMilliseconds);
    }
    auto ready = events_.open(gamelink::kReadySignal.name(), NamedEvents::Access::ModifyState);
    auto block =
        sharedMemory_.open(gamelink::kMessageBlock.name(), SharedMemory::Access::ReadWrite);
    if (!ready || !block) {
        return;
    }
    {
        auto view = block->map(gamelink::kMessageBlockBytes);
        if (!view) {
            return;
        }
        WriteLine(*view, ansiText);
    }  // the line is in the block once the view is gone
    ready->set();
}

}  // namespace drovana
