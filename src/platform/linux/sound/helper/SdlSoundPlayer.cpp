#include "platform/linux/sound/helper/SdlSoundPlayer.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/linux/sound/helper/SdlLibrary.h"

namespace drovana {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kBytesPerFrame = kChannels * 2;  // signed 16-bit samples
constexpr double kToneHz = 880.0;
constexpr double kToneFadeSeconds = 0.02;
// How much longer than its length a blocking play waits at most, should the device stall.
constexpr auto kStallAllowance = std::chrono::seconds(2);
// Larger files and sounds are not played: far beyond any alert sound, and SDL counts in int.
constexpr std::size_t kMaxFileBytes = 256U * 1024U * 1024U;
constexpr std::uint64_t kMaxPcmBytes = 1024U * 1024U * 1024U;

std::chrono::nanoseconds DurationOf(std::size_t bytes) {
    const auto frames = static_cast<std::int64_t>(bytes / kBytesPerFrame);
    return std::chrono::nanoseconds(frames * 1'000'000'000LL / kRate);
}

std::vector<Uint8> DefaultTone() {
    const int frames = kRate * SdlSoundPlayer::kDefaultToneMilliseconds / 1000;
    const double fadeFrames = kToneFadeSeconds * kRate;
    std::vector<Uint8> pcm(static_cast<std::size_t>(frames) * kBytesPerFrame);
    for (int i = 0; i < frames; ++i) {
        const double envelope = std::min({1.0, i / fadeFrames, (frames - i) / fadeFrames});
        const double wave = std::sin(2.0 * std::numbers::pi * kToneHz * i / kRate);
        const auto sample = static_cast<Sint16>(8000.0 * envelope * wave);
        for (int channel = 0; channel < kChannels; ++channel) {
            std::memcpy(&pcm[static_cast<std::size_t>(i * kBytesPerFrame + channel * 2)], &sample,
                        sizeof(sample));
        }
    }
    return pcm;
}

// The file's sound in the device's format; empty when it is no WAV file SDL can play.
std::vector<Uint8> DecodeWav(const SdlLibrary& sdl, const std::string& bytes,
                             const SDL_AudioSpec& target) {
    if (bytes.empty() || bytes.size() > kMaxFileBytes) {
        return {};
    }
    SDL_RWops* source = sdl.RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_AudioSpec spec{};
    Uint8* raw = nullptr;
    Uint32 length = 0;
    if (source == nullptr || sdl.LoadWAV_RW(source, 1, &spec, &raw, &length) == nullptr) {
        return {};
    }
    const std::unique_ptr<Uint8, decltype(sdl.FreeWAV)> wav(raw, sdl.FreeWAV);
    SDL_AudioCVT cvt{};
    const int needed = sdl.BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, target.format,
                                         target.channels, target.freq);
    const std::uint64_t bufferBytes =
        std::uint64_t{length} * static_cast<std::uint64_t>(std::max(cvt.len_mult, 1));
    if (needed < 0 || length > kMaxFileBytes || bufferBytes > kMaxPcmBytes) {
        return {};
    }
    std::vector<Uint8> pcm(static_cast<std::size_t>(bufferBytes));
    std::memcpy(pcm.data(), wav.get(), length);
    std::size_t converted = length;
    if (needed > 0) {
        cvt.buf = pcm.data();
        cvt.len = static_cast<int>(length);
        if (sdl.ConvertAudio(&cvt) != 0) {
            return {};
        }
        converted = static_cast<std::size_t>(cvt.len_cvt);
    }
    pcm.resize(converted - converted % kBytesPerFrame);
    pcm.shrink_to_fit();  // the conversion needed up to 16 times the sound's own size
    return pcm;
}

}  // namespace

struct SdlSoundPlayer::Device {
    const SdlLibrary& sdl;
    SDL_AudioSpec want{};
    SDL_AudioSpec spec{};  // the format sounds are converted to; SDL adapts it to the output
    bool subsystemStarted = false;  // SDL_InitSubSystem, else the driver started by SDL_AudioInit
    bool driverStarted = false;
    bool onDummyDriver = false;
    SDL_AudioDeviceID id = 0;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Uint8> samples;
    std::size_t position = 0;
    bool drained = false;   // every byte has gone to the driver
    bool sounding = false;  // the driver has not yet played the last of it
    Clock::time_point endsAt;

    explicit Device(const SdlLibrary& library) : sdl(library) {
        want.freq = kRate;
        want.format = AUDIO_S16SYS;
        want.channels = kChannels;
        want.samples = 1024;
        want.callback = &Device::Fill;
        want.userdata = this;
        spec = want;
        // SDL must not take over SIGINT and SIGTERM: they end the process as they always do.
        sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        subsystemStarted = sdl.InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!subsystemStarted) {
            switchToDummyDriver();
        }
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    ~Device() {
        if (id != 0) {
            sdl.CloseAudioDevice(id);  // waits for the callback to return
        }
        quitDriver();
    }

    bool usable() const { return subsystemStarted || driverStarted; }

    void quitDriver() {
        if (subsystemStarted) {
            sdl.QuitSubSystem(SDL_INIT_AUDIO);
        } else if (driverStarted) {
            sdl.AudioQuit();
        }
        subsystemStarted = driverStarted = false;
    }

    // No usable output: the dummy driver still plays in real time, so sounds keep their length.
    void switchToDummyDriver() {
        quitDriver();
        driverStarted = sdl.AudioInit("dummy") == 0;
        onDummyDriver = true;
    }

    static void Fill(void* self, Uint8* stream, int length) {
        static_cast<Device*>(self)->fill(stream, static_cast<std::size_t>(length));
    }

    void fill(Uint8* stream, std::size_t length) {
        const std::lock_guard lock(mutex);
        const std::size_t count = std::min(length, samples.size() - position);
        if (count > 0) {
            std::memcpy(stream, samples.data() + position, count);
        }
        std::memset(stream + count, spec.silence, length - count);
        position += count;
        if (sounding && position == samples.size()) {
            // The callback asks for more once the driver has played what it had.
            if (drained) {
                sounding = false;
                changed.notify_all();
            } else {
                drained = true;
            }
        }
    }

    // Opens the output, paused; falls back to the dummy driver once.
    bool open() {
        for (int attempt = 0; attempt < 2 && id == 0 && usable(); ++attempt) {
            SDL_AudioSpec obtained{};  // equals `want`: SDL converts to the output's own format
            id = sdl.OpenAudioDevice(nullptr, 0, &want, &obtained, 0);
            if (id == 0 && !onDummyDriver) {
                switchToDummyDriver();
            }
        }
        return id != 0;
    }

    std::chrono::nanoseconds play(std::vector<Uint8> pcm) {
        const auto length = DurationOf(pcm.size());
        {
            const std::lock_guard lock(mutex);
            samples = std::move(pcm);
            position = 0;
            drained = false;
            sounding = true;
            endsAt = Clock::now() + length;
        }
        sdl.PauseAudioDevice(id, 0);
        return length;
    }

    void waitForEnd() {
        std::unique_lock lock(mutex);
        changed.wait_until(lock, endsAt + kStallAllowance, [&] { return !sounding; });
        const auto end = endsAt;
        lock.unlock();
        std::this_thread::sleep_until(end);  // a sound never ends before its length
    }
};

SdlSoundPlayer::SdlSoundPlayer(std::string libraryName)
    : library_(std::make_unique<SdlLibrary>(libraryName)) {
    if (library_->loaded()) {
        device_ = std::make_unique<Device>(*library_);
    }
}

SdlSoundPlayer::~SdlSoundPlayer() = default;

bool SdlSoundPlayer::usable() const {
    return device_ && device_->usable();
}

bool SdlSoundPlayer::onFallbackDriver() const {
    return device_ && device_->onDummyDriver;
}

std::optional<std::chrono::nanoseconds> SdlSoundPlayer::start(
    const std::optional<std::string>& wav) {
    if (!usable()) {
        return std::nullopt;
    }
    std::vector<Uint8> pcm;
    try {
        pcm = wav ? DecodeWav(*library_, *wav, device_->spec) : DefaultTone();
    } catch (const std::exception&) {
        return std::nullopt;  // out of memory for a huge file: nothing plays, as for a damaged one
    }
    if (pcm.empty() || !device_->open()) {
        return std::nullopt;
    }
    return device_->play(std::move(pcm));
}

void SdlSoundPlayer::waitForEnd() {
    if (device_) {
        device_->waitForEnd();
    }
}

}  // namespace drovana
