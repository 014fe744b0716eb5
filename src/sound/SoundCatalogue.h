#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/SoundPlayer.h"

namespace drovana {

// Alert minutes taken at start from the names of the alert files.
struct SoundCatalogue {
    std::vector<std::string> tacho_entries;    // from "sound_tacho_*.wav"
    std::vector<std::string> driving_entries;  // from "sound_driving_*.wav"
};

SoundCatalogue LoadSoundCatalogue(FileSystem& files);

// Plays the bare-named file to its end if it exists; otherwise does nothing at all.
void PlaySoundFile(FileSystem& files, SoundPlayer& player, std::string_view name);

}  // namespace drovana
