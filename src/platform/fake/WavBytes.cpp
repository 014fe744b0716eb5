/*
 * Builds a WAV file in memory: a 44-byte header, its numbers written low byte first, then zero
 * samples of two bytes each.
 */
#include "platform/fake/WavBytes.h"

#include <cstdint>

namespace drovana::fake {

std::string SilentWav(int milliseconds) {
    const std::uint32_t rate = 22050;
    const std::uint32_t samples = rate * static_cast<std::uint32_t>(milliseconds) / 1000;
    std::string wav;
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            wav.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };
    const auto u16 = [&](std::uint16_t v) {
        wav.push_back(static_cast<char>(v & 0xFF));
        wav.push_back(static_cast<char>(v >> 8));
    };
    wav += "RIFF";
    // Counts what follows this field: 36 more header bytes plus the data. For 1000 ms that is
    // 22050 samples, so 36 + 44100 = 44136.
    u32(36 + samples * 2);
    wav += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);  // bytes per second
    u16(2);         // block align
    u16(16);        // bits per sample
    wav += "data";
    u32(samples * 2);
    wav.append(std::size_t{samples} * 2, '\0');
    return wav;
}

}  // namespace drovana::fake
