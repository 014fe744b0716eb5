#pragma once

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "TempDir.h"

namespace drovana::voicetest {

enum class Pack { Eu, Usa };

std::string_view PackName(Pack pack);

// The generator script, and the packs the fixture step made afresh for this test run (in the
// folder that ctest passes as DROVANA_VOICE_PACKS).
std::filesystem::path GeneratorTool();
std::filesystem::path GeneratedPack(Pack pack);

// Every file a pack must hold: the spoken time up to maxHours, the reasons, the tones, the
// threshold alerts and one announcement per speed limit of the pack's region.
std::set<std::string> ExpectedFiles(Pack pack, int maxHours = 24);

// The file name that the speed check asks for when the plugin reports this limit, taken through
// the real telemetry decoder: the limit travels as a float in m/s and becomes km/h there.
std::string AnnouncementFor(float limitMetresPerSecond);

// Metres per second of the limits a player meets: EU km/h signs, USA mph signs.
std::vector<float> PluginLimits(Pack pack);

// Which pack a folder holds, beside its sounds: "eu" or "usa" and a line end.
inline constexpr const char* kPackRecord = ".voice-pack";

// Every file in the folder but the pack record.
std::set<std::string> WavFilesIn(const std::filesystem::path& folder);

// A file as the sound player's decoder (SDL_LoadWAV) sees it.
struct WavProbe {
    bool decoded = false;
    std::string error;
    bool sixteenBit = false;
    int channels = 0;
    int frequency = 0;
    std::size_t frames = 0;
    int peak = 0;  // largest absolute sample, 0 to 32768
};
WavProbe ProbeWav(const std::filesystem::path& file);

using testing::CommandResult;
using testing::TempDir;

}  // namespace drovana::voicetest
