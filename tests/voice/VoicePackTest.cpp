/*
 * Checks the generated voice packs of both regions, and the step that turns a speed limit into a
 * file name. The pack tests compare a folder's contents with ExpectedFiles, then decode each
 * expected file through ProbeWav and measure it. The speed limit cases go through AnnouncementFor
 * alone and need no pack folder, while the pack tests throw from GeneratedPack when its
 * environment variable is unset.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

#include "VoiceTestSupport.h"
#include "platform/fake/FakePlatform.h"

namespace drovana::voicetest {
namespace {

// Quieter than about -20 dBFS at its loudest is no usable announcement.
constexpr int kAudiblePeak = 3000;
// Every sound blocks the tick while it plays: nothing may be empty, nothing long.
constexpr double kShortestSeconds = 0.15;
constexpr double kLongestSeconds = 5.0;

class VoicePack : public ::testing::TestWithParam<Pack> {};

}  // namespace

// Stands outside the unnamed namespace because GoogleTest finds it by argument-dependent lookup in
// the namespace of Pack.
void PrintTo(Pack pack, std::ostream* out) {
    *out << PackName(pack);
}

namespace {

TEST_P(VoicePack, HoldsEveryFileThePlayerAsksForAndNoOther) {
    const std::set<std::string> present = WavFilesIn(GeneratedPack(GetParam()));
    const std::set<std::string> expected = ExpectedFiles(GetParam());
    // Two passes, one per direction, so that a failure names each missing or surplus file.
    for (const std::string& name : expected) {
        EXPECT_TRUE(present.count(name)) << "missing: " << name;
    }
    for (const std::string& name : present) {
        EXPECT_TRUE(expected.count(name)) << "not asked for: " << name;
    }
    // WavFilesIn leaves the record out, so it is checked here; getline drops the line end and
    // fails on a missing or empty file.
    std::ifstream record(GeneratedPack(GetParam()) / kPackRecord);
    std::string recorded;
    EXPECT_TRUE(std::getline(record, recorded));
    EXPECT_EQ(recorded, PackName(GetParam()));
}

TEST_P(VoicePack, EveryFileDecodesAsAudibleSixteenBitPcm) {
    for (const std::string& name : ExpectedFiles(GetParam())) {
        SCOPED_TRACE(name);
        const WavProbe wav = ProbeWav(GeneratedPack(GetParam()) / name);
        // Stops at the first file that does not decode, as its frequency would still be 0 in the
        // division below.
        ASSERT_TRUE(wav.decoded) << wav.error;
        EXPECT_TRUE(wav.sixteenBit);
        EXPECT_TRUE(wav.channels == 1 || wav.channels == 2) << wav.channels;
        EXPECT_TRUE(wav.frequency == 22050 || wav.frequency == 44100) << wav.frequency;
        EXPECT_GT(wav.peak, kAudiblePeak);
        // Frames count once for all channels: 22050 frames at 44100 Hz last 0.5 s, mono or stereo.
        const double seconds = static_cast<double>(wav.frames) / wav.frequency;
        EXPECT_GT(seconds, kShortestSeconds);
        EXPECT_LT(seconds, kLongestSeconds);
    }
}

INSTANTIATE_TEST_SUITE_P(Packs, VoicePack, ::testing::Values(Pack::Eu, Pack::Usa),
                         [](const ::testing::TestParamInfo<Pack>& row) {
                             return std::string(PackName(row.param));
                         });

struct LimitCase {
    const char* name;
    float limitMetresPerSecond;
    const char* file;
};
void PrintTo(const LimitCase& row, std::ostream* out) {
    *out << row.name;
}

class SpeedLimitFile : public ::testing::TestWithParam<LimitCase> {};

// The plugin's float for 80 km/h decodes to 79.9999956 km/h; 65 mph is 104.6 km/h.
TEST_P(SpeedLimitFile, IsNamedByTheWholeKmhTheGameReports) {
    // 55 mph is 24.5872 m/s or 88.51 km/h, so the name holds 89; cutting off the fraction would
    // give 88.
    EXPECT_EQ(AnnouncementFor(GetParam().limitMetresPerSecond), GetParam().file);
}

const LimitCase kSpeedLimitFileCases[] = {
    {.name = "Eu80Kmh",
     .limitMetresPerSecond = fake::KmhToPluginMs(80),
     .file = "sound_speed_80.wav"},
    {.name = "Usa65Mph",
     .limitMetresPerSecond = static_cast<float>(65 * 0.44704),
     .file = "sound_speed_105.wav"},
    {.name = "Usa55Mph",
     .limitMetresPerSecond = static_cast<float>(55 * 0.44704),
     .file = "sound_speed_89.wav"},
};

INSTANTIATE_TEST_SUITE_P(Limits, SpeedLimitFile, ::testing::ValuesIn(kSpeedLimitFileCases),
                         [](const ::testing::TestParamInfo<LimitCase>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace drovana::voicetest
