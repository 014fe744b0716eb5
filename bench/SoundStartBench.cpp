// What a process start per sound costs: the program's sound player starting drovana-sound for a
// 10 ms file, from the play call to the helper's output being open (its report), and the whole
// blocking play with the helper's end and reaping. SDL's dummy driver unless SDL_AUDIODRIVER
// names another.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/fake/WavBytes.h"
#include "platform/linux/PosixFileSystem.h"
#include "platform/linux/sound/SoundProcessPlayer.h"

namespace {

constexpr int kSoundMilliseconds = 10;

// The program's player in a folder of its own holding the sound, the current directory while it
// lives.
class PlayerInAFolder {
public:
    PlayerInAFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sound-bench.XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a folder in " + pattern);
        }
        path_ = pattern;
        std::ofstream(path_ / "short.wav", std::ios::binary)
            << drovana::fake::SilentWav(kSoundMilliseconds);
        std::filesystem::current_path(path_);
    }
    PlayerInAFolder(const PlayerInAFolder&) = delete;
    PlayerInAFolder& operator=(const PlayerInAFolder&) = delete;
    ~PlayerInAFolder() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }

    drovana::SoundProcessPlayer& player() { return player_; }

private:
    std::filesystem::path previous_ = std::filesystem::current_path();
    std::filesystem::path path_;
    drovana::PosixFileSystem files_;
    drovana::SoundProcessPlayer player_{files_, DROVANA_SOUND_HELPER};
};

void PlayToOutputOpen(benchmark::State& state) {
    PlayerInAFolder folder;
    for (auto _ : state) {
        folder.player().play("short.wav", drovana::kPlaySync);
        const auto delay = folder.player().lastStartDelay();
        if (!delay) {
            state.SkipWithError("the helper reported no sound");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(*delay).count());
    }
}
BENCHMARK(PlayToOutputOpen)->UseManualTime()->Unit(benchmark::kMillisecond);

void BlockingPlayOfTenMilliseconds(benchmark::State& state) {
    PlayerInAFolder folder;
    for (auto _ : state) {
        folder.player().play("short.wav", drovana::kPlaySync);
    }
}
BENCHMARK(BlockingPlayOfTenMilliseconds)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
