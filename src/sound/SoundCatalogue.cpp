/*
 * Finds the alert sound files by name pattern, keeps the varying part of each name, and plays a
 * sound only when its file exists. LoadSoundCatalogue makes both lists afresh from the file
 * system: "sound_tacho_30.wav" becomes the entry "30", in the order listFiles gives.
 */
#include "sound/SoundCatalogue.h"

#include <cstddef>

#include "platform/Wildcard.h"

namespace drovana {
namespace {

struct AlertFileKind {
    std::string_view prefix;
    std::string_view pattern;
};

constexpr AlertFileKind kTachoFiles{"sound_tacho_", "sound_tacho_*.wav"};
constexpr AlertFileKind kDrivingFiles{"sound_driving_", "sound_driving_*.wav"};
constexpr std::string_view kWaveEnding = ".wav";

// Removes every occurrence of `part`, ignoring case, left to right; what a removal joins
// together is not looked at again.
std::string RemoveEveryOccurrence(std::string_view text, std::string_view part) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (EqualsIgnoreCase(text.substr(i, part.size()), part)) {
            i += part.size();
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

std::vector<std::string> ListEntries(FileSystem& files, const AlertFileKind& kind) {
    std::vector<std::string> entries;
    for (const std::string& name : files.listFiles(kind.pattern)) {
        entries.push_back(
            RemoveEveryOccurrence(RemoveEveryOccurrence(name, kind.prefix), kWaveEnding));
    }
    return entries;
}

}  // namespace

SoundCatalogue LoadSoundCatalogue(FileSystem& files) {
    SoundCatalogue catalogue;
    catalogue.tacho_entries = ListEntries(files, kTachoFiles);
    catalogue.driving_entries = ListEntries(files, kDrivingFiles);
    return catalogue;
}

void PlaySoundFile(FileSystem& files, SoundPlayer& player, std::string_view name) {
    // An empty name is turned away before the file system is asked. Playing with kPlaySync makes
    // the call wait, so sounds from successive calls follow one another instead of overlapping.
    if (!name.empty() && files.fileExists(name)) {
        player.play(name, kPlaySync);
    }
}

}  // namespace drovana
