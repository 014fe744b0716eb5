#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/FileSystem.h"
#include "platform/SoundPlayer.h"

namespace drovana {

// Plays each sound in a process of its own, the helper `drovana-sound`, so that the audio stack
// (SDL2 and the sound servers, codecs and display libraries it brings) never enters the program.
// The file is found and read through `files` at every play (names match without regard to case,
// a replaced file plays its new content); a name that cannot be found plays the default tone.
// A new sound, and the player's end, kill the helper playing and reap it; a helper whose sound
// has ended closes its output and exits by itself, reaped by a thread of its own. Without a
// helper that can start, or with no audio output at all, nothing sounds and plays return at once.
class SoundProcessPlayer final : public SoundPlayer {
public:
    struct Bounds {
        // From the play call to the helper's report of the sound's length.
        std::chrono::milliseconds start{5000};
        // Past the reported length, before a blocking play gives the helper up as stuck.
        std::chrono::milliseconds allowance{3000};
    };

    SoundProcessPlayer(FileSystem& files, std::string helperPath, Bounds bounds);
    SoundProcessPlayer(FileSystem& files, std::string helperPath)
        : SoundProcessPlayer(files, std::move(helperPath), Bounds{}) {}
    ~SoundProcessPlayer() override;

    void play(std::string_view name, int flags) override;

    // The time from the last play's call to its helper's report (the output open), once known;
    // nullopt when it made none.
    std::optional<std::chrono::nanoseconds> lastStartDelay() const { return lastStartDelay_; }

    // The helper in the folder of this process's executable.
    static std::string HelperBesideProgram();

private:
    class Helper;
    // Starts the helper for a file's bytes (nullopt: the default tone).
    void start(const std::optional<std::string>& wav,
               std::chrono::steady_clock::time_point requestedAt);
    // Ends the helper (killing it unless it has ended) and waits until it is reaped.
    void finish(std::unique_ptr<Helper>& helper);
    // What a helper has reported that holds for the later ones too.
    void learnFrom(const Helper& helper);
    // Before a new sound: kills the helper still playing; one whose sound has ended may finish
    // closing its output.
    void cutOff();

    FileSystem& files_;
    std::string helperPath_;
    Bounds bounds_;
    std::unique_ptr<Helper> helper_;   // the last one started, until finished
    std::unique_ptr<Helper> closing_;  // the one before, its sound played, closing its output
    bool unavailable_ = false;         // no helper can start, or no audio output at all
    bool dummyDriverOnly_ = false;     // no usable audio device: SDL's dummy driver keeps lengths
    std::optional<std::chrono::nanoseconds> lastStartDelay_;
};

}  // namespace drovana
