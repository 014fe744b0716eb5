#include "platform/linux/SdlSoundPlayer.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/linux/SdlLibrary.h"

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

// The output device is open only while a sound plays: an open SDL device keeps a thread busy
// feeding silence (about 0.3 % of a core), so a closer thread shuts it once the sound has ended.
struct SdlSoundPlayer::Device {
    const SdlLibrary& sdl;
    SDL_AudioSpec want{};
    SDL_AudioSpec spec{};  // the format sounds are converted to; SDL adapts it to the output
    bool subsystemStarted = false;  // SDL_InitSubSystem, else the driver started by SDL_AudioInit
    bool driverStarted = false;
    bool onDummyDriver = false;

    std::mutex openMutex;  // serialises opening and closing the output; taken before `mutex`
    SDL_AudioDeviceID id = 0;

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<Uint8> samples;
    std::size_t position = 0;
    bool drained = false;   // every byte has gone to the driver
    bool sounding = false;  // the driver has not yet played the last of it
    bool outputOpen = false;
    bool stopping = false;
    std::uint64_t generation = 0;
    Clock::time_point endsAt;
    std::thread closer;

    explicit Device(const SdlLibrary& library) : sdl(library) {
        want.freq = kRate;
        want.format = AUDIO_S16SYS;
        want.channels = kChannels;
        want.samples = 1024;
        want.callback = &Device::Fill;
        want.userdata = this;
        spec = want;
        // SDL must not take over SIGINT and SIGTERM: the program closes by them itself.
        sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        subsystemStarted = sdl.InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (!subsystemStarted) {
            switchToDummyDriver();
        }
        closer = std::thread([this] { closeWhenIdle(); });
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    ~Device() {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        closer.join();
        const std::lock_guard open(openMutex);
        closeOutputLocked();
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

    // With `openMutex` held.
    bool openOutputLocked() {
        if (id != 0) {
            return true;
        }
        for (int attempt = 0; attempt < 2 && id == 0 && usable(); ++attempt) {
            SDL_AudioSpec obtained{};  // equals `want`: SDL converts to the output's own format
            id = sdl.OpenAudioDevice(nullptr, 0, &want, &obtained, 0);
            if (id == 0 && !onDummyDriver) {
                switchToDummyDriver();
            }
        }
        if (id == 0) {
            return false;
        }
        {
            const std::lock_guard lock(mutex);
            outputOpen = true;
        }
        sdl.PauseAudioDevice(id, 0);
        return true;
    }

    // With `openMutex` held and `mutex` not held: closing waits for the callback to return.
    void closeOutputLocked() {
        if (id != 0) {
            sdl.CloseAudioDevice(id);
            id = 0;
        }
    }

    void closeWhenIdle() {
        for (;;) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return stopping || (outputOpen && !sounding); });
                if (stopping) {
                    return;
                }
            }
            const std::lock_guard open(openMutex);
            {
                const std::lock_guard lock(mutex);
                if (sounding || !outputOpen) {
                    continue;  // a new sound started meanwhile
                }
                outputOpen = false;
                samples = std::vector<Uint8>();  // let the buffer go, not only its content
                position = 0;
            }
            closeOutputLocked();
        }
    }

    std::uint64_t start(std::vector<Uint8> pcm) {
        const std::lock_guard lock(mutex);
        samples = std::move(pcm);
        position = 0;
        drained = false;
        sounding = !samples.empty();
        endsAt = Clock::now() + DurationOf(samples.size());
        changed.notify_all();
        return ++generation;
    }

    // Replaces the sound playing (if any) by `pcm`; nothing sounds when it is empty.
    std::uint64_t play(std::vector<Uint8> pcm) {
        const std::lock_guard open(openMutex);
        if (!pcm.empty() && !openOutputLocked()) {
            pcm.clear();
        }
        return start(std::move(pcm));
    }

    void waitForEnd(std::uint64_t played) {
        std::unique_lock lock(mutex);
        changed.wait_until(lock, endsAt + kStallAllowance,
                           [&] { return generation != played || !sounding; });
        if (generation != played) {
            return;  // cut off by a newer sound
        }
        const auto end = endsAt;
        lock.unlock();
        std::this_thread::sleep_until(end);  // a blocking play never ends before its length
    }
};

SdlSoundPlayer::SdlSoundPlayer(FileSystem& files, std::string libraryName)
    : files_(files), libraryName_(std::move(libraryName)) {}

SdlSoundPlayer::~SdlSoundPlayer() = default;

void SdlSoundPlayer::play(std::string_view name, int flags) {
    try {
        if (!device_ && !openFailed_) {
            library_ = std::make_unique<SdlLibrary>(libraryName_);
            openFailed_ = !library_->loaded();
            if (!openFailed_) {
                device_ = std::make_unique<Device>(*library_);
                openFailed_ = !device_->usable();
            }
        }
        if (openFailed_) {
            return;
        }
        std::vector<Uint8> pcm;
        if (const auto file = files_.readFile(name)) {
            pcm = DecodeWav(*library_, *file, device_->spec);
        } else {
            pcm = DefaultTone();
        }
        const std::uint64_t played = device_->play(std::move(pcm));
        if ((flags & kPlayAsync) == 0) {
            device_->waitForEnd(played);
        }
    } catch (const std::exception&) {
        // Out of memory for a huge file: nothing plays, as for any file that cannot be played.
    }
}

bool SdlSoundPlayer::playing() const {
    if (!device_) {
        return false;
    }
    const std::lock_guard lock(device_->mutex);
    return device_->sounding;
}

std::size_t SdlSoundPlayer::heldBytes() const {
    if (!device_) {
        return 0;
    }
    const std::lock_guard lock(device_->mutex);
    return device_->samples.capacity();
}

}  // namespace drovana
