// The Linux file system's costs on the real disk. The save's file part against its floor: the
// same bytes written the least crash-safe way (a temporary file, write, fsync, rename over the
// target, fsync of the folder), side by side in one folder; the whole SaveConfig. And the sound
// catalogue of the start, from an empty folder and from one with 10,000 sound files. Run it on
// the disk the profiles live on (the folders are made below $TMPDIR, else /tmp).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/linux/PosixFileSystem.h"
#include "settings/ConfigFile.h"
#include "sound/SoundCatalogue.h"

namespace {

// A folder of its own, the current directory while it lives.
class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "save-bench.XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a folder in " + pattern);
        }
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    ~BenchFolder() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }

private:
    std::filesystem::path previous_ = std::filesystem::current_path();
    std::filesystem::path path_;
};

// config.cfg's text with `lines` lines: the system's own and unknown ones it keeps.
std::string ConfigText(int lines) {
    std::string text;
    for (int i = 21; i < lines; ++i) {
        text += "unknown_key_" + std::to_string((i * 7919) % 100000) + "=value\r\n";
    }
    return text;
}

bool WriteFloor(const std::string& bytes) {
    const int fd = ::open("config.cfg.floor", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
              ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok && ::rename("config.cfg.floor", "config.cfg") == 0;
    const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = dir >= 0 && ::fsync(dir) == 0 && ok;
    ::close(dir);
    return ok;
}

// A profile folder holding a config.cfg of `lines` lines, loaded.
struct LoadedConfig {
    explicit LoadedConfig(std::int64_t lines) {
        std::string error;
        files.writeFile("config.cfg", ConfigText(static_cast<int>(lines)), error);
        config.LoadConfig(settings, accounts);
    }
    BenchFolder folder;
    drovana::PosixFileSystem files;
    drovana::ConfigFile config{files};
    drovana::TachoSettings settings;
    drovana::TachoAccounts accounts;
};

void FileFloor(benchmark::State& state) {
    LoadedConfig loaded(state.range(0));
    const std::string bytes = loaded.config.CurrentText(loaded.settings, loaded.accounts);
    for (auto _ : state) {
        if (!WriteFloor(bytes)) {
            state.SkipWithError("the floor's write failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void FileWrite(benchmark::State& state) {
    LoadedConfig loaded(state.range(0));
    const std::string bytes = loaded.config.CurrentText(loaded.settings, loaded.accounts);
    std::string error;
    for (auto _ : state) {
        if (!loaded.files.writeFile("config.cfg", bytes, error)) {
            state.SkipWithError(error.c_str());
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void WholeSave(benchmark::State& state) {
    LoadedConfig loaded(state.range(0));
    for (auto _ : state) {
        loaded.accounts.tacho_driving_time += 1.0;
        const drovana::SaveResult saved =
            loaded.config.SaveConfig(loaded.settings, loaded.accounts);
        if (!saved.ok) {
            state.SkipWithError(saved.error.c_str());
        }
    }
    state.SetComplexityN(state.range(0));
}

// A voice pack's files: none of them is an alert, so the catalogue stays small.
void SoundCatalogueAtStart(benchmark::State& state) {
    const BenchFolder folder;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        const int fd = ::creat(("sound_voice_" + std::to_string(i) + ".wav").c_str(), 0644);
        ::close(fd);
    }
    drovana::PosixFileSystem files;
    for (auto _ : state) {
        benchmark::DoNotOptimize(drovana::LoadSoundCatalogue(files));
    }
}

BENCHMARK(SoundCatalogueAtStart)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(FileFloor)->Arg(21)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(FileWrite)->Arg(21)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(WholeSave)->Arg(21)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
