/*
 * Runs the voice generator script as a separate process and checks its exit code, its messages and
 * the files it leaves in the output folder. Two tables cover calls that must fail before any
 * folder is made, because a tool is missing or an argument is wrong. The rerun tests start from a
 * copy of a finished pack whose files all get one old time stamp, run the generator on it again
 * and tell from the stamps which files were written. Expected file names come from the shared test
 * support, and the sounds are probed to see that they decode and are not silent.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "VoiceTestSupport.h"

namespace drovana::voicetest {
namespace {

namespace fs = std::filesystem;

CommandResult RunGenerator(std::vector<std::string> arguments,
                           testing::Environment environment = {}) {
    // Bash is called by its full path, so that a test can set a PATH holding almost nothing
    // without stopping the script from starting.
    arguments.insert(arguments.begin(), {"/bin/bash", GeneratorTool().string()});
    return testing::RunToEnd(std::move(arguments), std::move(environment));
}

struct MissingToolCase {
    const char* name;
    std::vector<std::string> present;
    // The leading colon pins the whole list: ": sox not found" does not match a message that
    // reports "espeak-ng sox not found".
    const char* message;
};
void PrintTo(const MissingToolCase& row, std::ostream* out) {
    *out << row.name;
}

class GeneratorWithoutTools : public ::testing::TestWithParam<MissingToolCase> {};

TEST_P(GeneratorWithoutTools, NamesWhatIsMissingAndHowToGetItAndMakesNothing) {
    const TempDir temp;
    const fs::path bin = fs::path(temp.path()) / "bin";
    fs::create_directory(bin);
    for (const std::string& tool : GetParam().present) {
        // The link is created even if its target does not exist, so the rows that offer a tool
        // rely on it being installed in /usr/bin.
        fs::create_symlink("/usr/bin/" + tool, bin / tool);
    }
    const fs::path pack = fs::path(temp.path()) / "pack";

    const CommandResult run = RunGenerator({pack.string()}, {{"PATH", bin.string()}});

    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("apt-get install espeak-ng sox"), std::string::npos) << run.err;
    // The tools have to be checked before the output folder is created, or a failed call would
    // leave an empty pack behind.
    EXPECT_FALSE(fs::exists(pack));
}

const MissingToolCase kGeneratorWithoutToolsCases[] = {
    {.name = "NoEspeak", .present = {"sox"}, .message = ": espeak-ng not found"},
    {.name = "NoSox", .present = {"espeak-ng"}, .message = ": sox not found"},
    {.name = "Neither", .present = {}, .message = ": espeak-ng sox not found"},
};

INSTANTIATE_TEST_SUITE_P(Tools, GeneratorWithoutTools,
                         ::testing::ValuesIn(kGeneratorWithoutToolsCases),
                         [](const ::testing::TestParamInfo<MissingToolCase>& row) {
                             return std::string(row.param.name);
                         });

struct RejectedCase {
    const char* name;
    std::vector<std::string> arguments;  // "DIR" stands for the output folder
    const char* message;
};
void PrintTo(const RejectedCase& row, std::ostream* out) {
    *out << row.name;
}

class GeneratorRejects : public ::testing::TestWithParam<RejectedCase> {};

TEST_P(GeneratorRejects, TheCallWithAMessageAndMakesNothing) {
    const TempDir temp;
    const fs::path pack = fs::path(temp.path()) / "pack";
    // A copy, because the parameter is const and the placeholder is replaced below. The real
    // folder is known only once the test runs.
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments) {
        argument = argument == "DIR" ? pack.string() : argument;
    }

    const CommandResult run = RunGenerator(arguments);

    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(pack));
}

// Values are passed both as a separate word and with an equals sign, as in --speed=2000, so both
// spellings have to reach the range check.
const RejectedCase kGeneratorRejectsCases[] = {
    {.name = "UnknownPack",
     .arguments = {"--pack", "mars", "DIR"},
     .message = "unknown pack 'mars'"},
    {.name = "SpeedNotANumber", .arguments = {"--speed", "fast", "DIR"}, .message = "--speed"},
    {.name = "SpeedOutOfRange", .arguments = {"--speed=2000", "DIR"}, .message = "--speed"},
    {.name = "ZeroHours", .arguments = {"--max-hours", "0", "DIR"}, .message = "--max-hours"},
    {.name = "UnknownOption", .arguments = {"--loud", "DIR"}, .message = "unknown option: --loud"},
    {.name = "NoFolder", .arguments = {"--pack", "eu"}, .message = "no FOLDER"},
    {.name = "TwoFolders", .arguments = {"DIR", "other"}, .message = "one FOLDER only"},
    {.name = "UnknownVoice", .arguments = {"--voice", "zzvoice", "DIR"}, .message = "zzvoice"},
};

INSTANTIATE_TEST_SUITE_P(Arguments, GeneratorRejects, ::testing::ValuesIn(kGeneratorRejectsCases),
                         [](const ::testing::TestParamInfo<RejectedCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(GeneratorHelp, DocumentsThePackChoice) {
    const CommandResult run = RunGenerator({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // Help that was asked for goes to standard output with exit code 0, unlike the messages for
    // wrong calls, which go to standard error.
    EXPECT_NE(run.out.find("--pack eu|usa"), std::string::npos) << run.out;
}

// A copy of the generated EU pack whose files all carry an old time stamp, so that a rerun
// shows which files it wrote.
class GeneratorRerun : public ::testing::Test {
protected:
    void SetUp() override {
        // Works on a copy, because the tests delete and spoil files and the generated pack must
        // stay intact for others.
        fs::copy(GeneratedPack(Pack::Eu), pack_, fs::copy_options::recursive);
        for (const auto& entry : fs::directory_iterator(pack_)) {
            fs::last_write_time(entry.path(), kOld);
        }
    }

    void spoil(const std::string& name) {
        std::ofstream(pack_ / name, std::ios::trunc) << "not a sound";
        // Writing has just set a new time, so the old one is put back; otherwise the file would
        // count as rewritten. The temporary stream is already closed by the end of the statement
        // above.
        fs::last_write_time(pack_ / name, kOld);
    }

    bool rewritten(const std::string& name) const {
        // Any stamp other than kOld means that the file was written, including one that was
        // deleted and made again.
        return fs::last_write_time(pack_ / name) != kOld;
    }

    // One fixed value, a year back, so that no file written during the test can carry it by
    // chance.
    static inline const fs::file_time_type kOld =
        fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    TempDir temp_;
    // Declared after temp_, from which it is built. The space in the name checks that the script
    // quotes its paths.
    const fs::path pack_ = fs::path(temp_.path()) / "my pack";
};

TEST_F(GeneratorRerun, MakesOnlyWhatIsMissing) {
    const std::set<std::string> removed = {"sound_time_m7.wav", "sound_speed_80.wav",
                                           "sound_info.wav", "sound_tacho_-30.wav"};
    for (const std::string& name : removed) {
        fs::remove(pack_ / name);
    }
    // The file exists but is no longer a sound. The generator goes by existence, so it must leave
    // this one alone.
    spoil("sound_time_h3.wav");

    const CommandResult run = RunGenerator({"--max-hours", "26", pack_.string()});

    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::set<std::string> made = removed;
    // Raising the limit to 26 hours asks for two files that the copied pack did not have.
    made.insert({"sound_time_h25.wav", "sound_time_h26.wav"});
    EXPECT_EQ(WavFilesIn(pack_), ExpectedFiles(Pack::Eu, 26));
    for (const std::string& name : ExpectedFiles(Pack::Eu, 26)) {
        // Checks both directions at once: files in the made set must be new, and all others must
        // still have the old stamp.
        EXPECT_EQ(rewritten(name), made.count(name) == 1) << name;
    }
    for (const std::string& name : made) {
        EXPECT_GT(ProbeWav(pack_ / name).peak, 0) << name;
    }
    EXPECT_FALSE(ProbeWav(pack_ / "sound_time_h3.wav").decoded);
}

// 40 and 80 are names in both packs (km/h there, 25 and 50 mph here): remade, never kept.
TEST_F(GeneratorRerun, SwitchingThePackLeavesNoFileOfTheOtherPack) {
    // The copy starts as an EU pack, so the first round switches it to USA and the second one back
    // again.
    for (const Pack pack : {Pack::Usa, Pack::Eu}) {
        const std::set<std::string> before = WavFilesIn(pack_);
        for (const auto& entry : fs::directory_iterator(pack_)) {
            // Stamped again in each round, since the files made in the round before carry fresh
            // times.
            fs::last_write_time(entry.path(), kOld);
        }
        const CommandResult run =
            RunGenerator({"--pack", std::string(PackName(pack)), pack_.string()});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(WavFilesIn(pack_), ExpectedFiles(pack)) << PackName(pack);
        // Names use the rounded km/h value: 25 mph is 40.2 and 50 mph is 80.5, which give 40 and
        // 80. The spoken text differs between the packs, so a file that is merely present cannot
        // be kept.
        for (const char* name : {"sound_speed_40.wav", "sound_speed_80.wav"}) {
            EXPECT_TRUE(rewritten(name)) << PackName(pack) << " " << name;
        }
        EXPECT_FALSE(rewritten("sound_time_h3.wav")) << PackName(pack);
        EXPECT_NE(WavFilesIn(pack_), before);
    }
}

TEST_F(GeneratorRerun, OverwriteRemakesEveryFile) {
    spoil("sound_time_h3.wav");

    const CommandResult run = RunGenerator({"--overwrite", "--jobs", "2", pack_.string()});

    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(WavFilesIn(pack_), ExpectedFiles(Pack::Eu));
    for (const std::string& name : ExpectedFiles(Pack::Eu)) {
        EXPECT_TRUE(rewritten(name)) << name;
    }
    // The spoiled file has been replaced by a real sound, which a plain rerun would not have done.
    EXPECT_GT(ProbeWav(pack_ / "sound_time_h3.wav").peak, 0);
}

TEST_F(GeneratorRerun, SpeedOptionSetsTheSpeakingRate) {
    const std::string name = "sound_time_endofshift.wav";
    // Measured before the file is removed, as the length at the default rate is what the new one
    // is compared with.
    const std::size_t defaultFrames = ProbeWav(pack_ / name).frames;
    // Only missing files are made, so without this the old recording would stay and the option
    // would have no effect.
    fs::remove(pack_ / name);

    const CommandResult run = RunGenerator({"--speed", "300", pack_.string()});

    ASSERT_EQ(run.exitCode, 0) << run.err;
    const WavProbe fast = ProbeWav(pack_ / name);
    ASSERT_TRUE(fast.decoded) << fast.error;
    // Faster speech needs fewer samples. If the default took 40000 frames, the new file has to
    // stay below 30000, which leaves room for parts that do not shrink in step with the rate.
    EXPECT_LT(fast.frames, defaultFrames * 3 / 4);
}

}  // namespace
}  // namespace drovana::voicetest
