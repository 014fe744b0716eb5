/*
 * Works out which sound files a voice pack must hold, and reads what a folder and its WAV files
 * really contain, so that tests can compare the two. The expected set joins fixed names with
 * hours, minutes and one announcement per speed limit. Each limit passes through a fake platform
 * and ReadTelemetry, so its file name carries the decoder's own conversion and rounding. Listing a
 * folder and probing a WAV stand apart from this and share no state with it.
 */
#include "VoiceTestSupport.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "gamelink/TelemetryReader.h"
#include "platform/fake/FakePlatform.h"

namespace drovana::voicetest {
namespace {

constexpr double kMetresPerSecondPerMph = 0.44704;

struct WavBufferFree {
    void operator()(Uint8* buffer) const { SDL_FreeWAV(buffer); }
};

}  // namespace

std::string_view PackName(Pack pack) {
    return pack == Pack::Eu ? "eu" : "usa";
}

std::filesystem::path GeneratorTool() {
    return DROVANA_VOICE_TOOL;
}

std::filesystem::path GeneratedPack(Pack pack) {
    const char* packs = std::getenv("DROVANA_VOICE_PACKS");
    if (packs == nullptr) {
        throw std::runtime_error("DROVANA_VOICE_PACKS is not set; run the tests through ctest");
    }
    return std::filesystem::path(packs) / PackName(pack);
}

std::string AnnouncementFor(float limitMetresPerSecond) {
    fake::FakePlatform platform;
    platform.setTelemetry({.flag = 1, .clock = 0, .speed = 0.0F, .limit = limitMetresPerSecond});
    TelemetrySnapshot snapshot;
    if (!ReadTelemetry(platform.sharedMemory, platform.sleeper, snapshot)) {
        throw std::runtime_error("the fake telemetry block was not read");
    }
    // The speed check names the file by the nearest whole km/h, halves to even.
    const long wholeKmh = std::lrint(snapshot.speed_limit_kmh);
    return "sound_speed_" + std::to_string(wholeKmh) + ".wav";
}

std::vector<float> PluginLimits(Pack pack) {
    std::vector<float> limits;
    if (pack == Pack::Eu) {
        for (int kmh = 5; kmh <= 130; kmh += 5) {
            limits.push_back(fake::KmhToPluginMs(kmh));
        }
    } else {
        // Signs in mph rarely land on a whole km/h: 55 mph is 24.5872 m/s, about 88.51 km/h, so
        // its file is sound_speed_89.wav.
        for (int mph = 15; mph <= 85; mph += 5) {
            limits.push_back(static_cast<float>(mph * kMetresPerSecondPerMph));
        }
    }
    return limits;
}

std::set<std::string> ExpectedFiles(Pack pack, int maxHours) {
    std::set<std::string> names = {
        "sound_time_remains.wav",   "sound_time_minus.wav",      "sound_time_fulldaydt.wav",
        "sound_time_oneweekdt.wav", "sound_time_twoweeksdt.wav", "sound_time_endofshift.wav",
        "sound_time_endofweek.wav", "sound_time_break.wav",      "sound_info.wav",
        "sound_reset.wav",          "speed_warning.wav",         "sound_speed.wav",
        "sound_tacho_120.wav",      "sound_tacho_60.wav",        "sound_tacho_30.wav",
        "sound_tacho_15.wav",       "sound_tacho_5.wav",         "sound_tacho_0.wav",
        "sound_tacho_-30.wav",
    };
    // The break reminder follows the region's rule: 4.5 hours (EU), 8 hours (USA).
    names.insert(pack == Pack::Eu ? "sound_driving_270.wav" : "sound_driving_480.wav");
    // Both ends count: a maxHours of 24 asks for 25 files, h0 to h24.
    for (int hours = 0; hours <= maxHours; ++hours) {
        names.insert("sound_time_h" + std::to_string(hours) + ".wav");
    }
    for (int minutes = 0; minutes <= 59; ++minutes) {
        names.insert("sound_time_m" + std::to_string(minutes) + ".wav");
    }
    for (float limit : PluginLimits(pack)) {
        names.insert(AnnouncementFor(limit));
    }
    return names;
}

std::set<std::string> WavFilesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Nothing is filtered by extension, so a stray file of another kind also shows up as a
        // difference from the expected set.
        if (entry.path().filename() != kPackRecord) {
            names.insert(entry.path().filename().string());
        }
    }
    return names;
}

WavProbe ProbeWav(const std::filesystem::path& file) {
    WavProbe probe;
    SDL_AudioSpec spec{};
    Uint8* raw = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(file.c_str(), &spec, &raw, &length) == nullptr) {
        probe.error = SDL_GetError();
        return probe;
    }
    // Owns the samples from here on, so the early return below frees them too.
    const std::unique_ptr<Uint8, WavBufferFree> buffer(raw);
    probe.decoded = true;
    probe.sixteenBit = spec.format == AUDIO_S16LSB;
    probe.channels = spec.channels;
    probe.frequency = spec.freq;
    // The loop below reads 16-bit samples only, and the frame count divides by the channels. Other
    // files keep frames and peak at 0, though decoded stays true.
    if (!probe.sixteenBit || probe.channels < 1) {
        return probe;
    }
    // Length is in bytes: 8 bytes of stereo are 4 samples and so 2 frames.
    const std::size_t samples = length / sizeof(std::int16_t);
    probe.frames = samples / static_cast<std::size_t>(probe.channels);
    for (std::size_t i = 0; i < samples; ++i) {
        std::int16_t sample = 0;
        std::memcpy(&sample, buffer.get() + i * sizeof(sample), sizeof(sample));
        // Widened to int before abs, because 32768, the size of the lowest sample, does not fit in
        // 16 bits.
        probe.peak = std::max(probe.peak, std::abs(static_cast<int>(sample)));
    }
    return probe;
}

}  // namespace drovana::voicetest
