/*
 * Checks how the names of sound files in a fake store become two lists of entries, and when a
 * single sound file is played. An entry is what is left of a name once prefix and ending are
 * removed, and it stays text, so "060" keeps its zero and an empty rest is still an entry. The
 * fake records listings and played sounds, which the tests compare as whole sequences.
 */
#include "sound/SoundCatalogue.h"

#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"

namespace drovana {
namespace {

using Entries = std::vector<std::string>;

struct EntryCase {
    const char* name;
    std::string file;
    std::string entry;
};

class CatalogueEntries : public testing::TestWithParam<EntryCase> {};

TEST_P(CatalogueEntries, RemovesThePrefixAndWaveEndingWherevertheyStand) {
    fake::FakePlatform fake;
    fake.files.put(GetParam().file, "RIFF");
    const SoundCatalogue catalogue = LoadSoundCatalogue(fake.files);
    EXPECT_EQ(catalogue.tacho_entries, Entries{GetParam().entry});
    EXPECT_TRUE(catalogue.driving_entries.empty());
}

// Removal ignores case and takes out every occurrence in one pass. In the last row the pass
// removes the leading prefix and the inner "Sound_Tacho_"; the pieces "sound_tac" and "ho_1" then
// join into a new prefix, which stays because the result is not searched again.
const EntryCase kCatalogueEntriesCases[] = {
    {.name = "Plain", .file = "sound_tacho_45.wav", .entry = "45"},
    {.name = "Capitals", .file = "SOUND_TACHO_45.WAV", .entry = "45"},
    {.name = "LeadingZeroKept", .file = "sound_tacho_060.wav", .entry = "060"},
    {.name = "MinusSign", .file = "sound_tacho_-30.wav", .entry = "-30"},
    {.name = "Empty", .file = "sound_tacho_.wav", .entry = ""},
    {.name = "NotANumber", .file = "sound_tacho_x.wav", .entry = "x"},
    {.name = "EveryWaveEnding", .file = "sound_tacho_5.wav.wav", .entry = "5"},
    {.name = "EveryPrefixWithoutRescan",
     .file = "sound_tacho_sound_tacSound_Tacho_ho_1.wav",
     .entry = "sound_tacho_1"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CatalogueEntries, testing::ValuesIn(kCatalogueEntriesCases),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(LoadSoundCatalogue, KeepsListingOrderPerListAndLeavesOutWhatTheListingOmits) {
    fake::FakePlatform fake;
    fake.files.put("sound_tacho_60.wav", "RIFF");
    fake.files.put("sound_driving_120.wav", "RIFF");
    fake.files.put("sound_tacho_030.wav", "RIFF");
    fake.files.put("sound_info.wav", "RIFF");
    // A directory whose name fits the pattern must not become an entry.
    fake.files.directories.insert("sound_tacho_10.wav");
    const SoundCatalogue catalogue = LoadSoundCatalogue(fake.files);
    // The order is that of the listing: sorting the entries would put "030" before "60".
    EXPECT_EQ(catalogue.tacho_entries, (Entries{"60", "030"}));
    EXPECT_EQ(catalogue.driving_entries, Entries{"120"});
    // Also fixes that the store is listed just once per pattern, the tacho files first.
    EXPECT_EQ(fake.log.calls, (Entries{"list sound_tacho_*.wav", "list sound_driving_*.wav"}));
}

TEST(PlaySoundFile, PlaysAnExistingFileToItsEndAndNothingElse) {
    fake::FakePlatform fake;
    fake.files.put("SOUND_TIME_M5.WAV", "RIFF");
    PlaySoundFile(fake.files, fake.sound, "sound_time_m5.wav");
    PlaySoundFile(fake.files, fake.sound, "sound_time_m6.wav");
    PlaySoundFile(fake.files, fake.sound, "");
    // The file is found regardless of case but played under the name that was passed. The 0 marks
    // a sound played to its end, and the missing and empty names leave no entry at all.
    EXPECT_EQ(fake.sound.played, Entries{"sound_time_m5.wav 0"});
}

}  // namespace
}  // namespace drovana
