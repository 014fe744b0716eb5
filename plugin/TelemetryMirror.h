#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/GameLinkLayout.h"

namespace drovana::plugin {

// A copy of the telemetry block for a second publisher on another thread (the Linux side of a
// game under Wine): the game's thread stores the block word by word, the other thread loads it;
// neither waits or calls the system. Like every reader of the block, the loader may get fields
// of different frames.
class TelemetryMirror {
public:
    static constexpr std::size_t kBytes = gamelink::kTelemetryBlockBytes;

    void store(const unsigned char* block) {
        for (std::size_t word = 0; word < kWords; ++word) {
            std::uint32_t value = 0;
            std::memcpy(&value, block + word * 4, BytesOf(word));
            words_[word].store(value, std::memory_order_relaxed);
        }
    }
    void load(unsigned char (&block)[kBytes]) const {
        for (std::size_t word = 0; word < kWords; ++word) {
            const std::uint32_t value = words_[word].load(std::memory_order_relaxed);
            std::memcpy(block + word * 4, &value, BytesOf(word));
        }
    }

private:
    static constexpr std::size_t kWords = (kBytes + 3) / 4;
    static constexpr std::size_t BytesOf(std::size_t word) {
        return word + 1 < kWords ? 4 : kBytes - word * 4;
    }

    std::atomic<std::uint32_t> words_[kWords] = {};
};

}  // namespace drovana::plugin
