// What the program's sound player adds by playing in a helper process: the file read afresh at
// each play, the helper killed and reaped on a cut-off, at its end and at a bound, no descriptor
// of the program inherited, the helper ending with its parent, a missing helper silent.
#include "platform/linux/sound/SoundProcessPlayer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/fake/WavBytes.h"
#include "platform/linux/PosixFileSystem.h"
#include "platform/linux/UniqueFd.h"
#include "platform/linux/sound/SoundHelperProtocol.h"
#include "platform/linux/sound/helper/SdlSoundPlayer.h"

namespace drovana {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// This process's sound helpers, ended ones not yet reaped included.
std::vector<testing::ProcessEntry> Helpers() {
    std::vector<testing::ProcessEntry> helpers;
    for (const auto& child : testing::ChildrenOf(::getpid())) {
        if (child.name == sound_helper::kProgramName || child.name == "sleep") {
            helpers.push_back(child);
        }
    }
    return helpers;
}

bool Ended(pid_t pid) {
    const auto process = testing::ProcessOf(pid);
    return !process || process->state == 'Z';
}

class SoundProcessPlayerTest : public ::testing::Test {
protected:
    void put(const std::string& name, int milliseconds) {
        testing::WriteFileBytes(dir_.file(name), fake::SilentWav(milliseconds));
    }
    // A fake helper: a shell script with this body.
    std::string fakeHelper(const std::string& body) {
        const std::string path = dir_.file("fake-helper");
        testing::WriteFileBytes(path, "#!/bin/sh\n" + body + "\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }
    static Clock::duration Took(SoundProcessPlayer& player, std::string_view name, int flags) {
        const auto start = Clock::now();
        player.play(name, flags);
        return Clock::now() - start;
    }
    // The one helper playing now. posix_spawn returns once the helper's exec has let go of this
    // process's memory, which can be before the kernel has given the new program its name and
    // environment: until then it is not seen as a helper, and its environment reads empty.
    static pid_t PlayingHelper() {
        std::vector<testing::ProcessEntry> helpers;
        EXPECT_TRUE(testing::WaitUntil(
            [&] {
                helpers = Helpers();
                return helpers.size() == 1 &&
                       !testing::ReadFileBytes("/proc/" + std::to_string(helpers.front().pid) +
                                               "/environ")
                            .empty();
            },
            5s))
            << helpers.size() << " helpers";
        return helpers.empty() ? -1 : helpers.front().pid;
    }

    testing::TempDir dir_;
    testing::ScopedCurrentDirectory here_{dir_.path()};
    PosixFileSystem files_;
    SoundProcessPlayer player_{files_, DROVANA_SOUND_HELPER};
};

TEST_F(SoundProcessPlayerTest, NameThatCannotBeFoundPlaysTheDefaultTone) {
    const auto took = Took(player_, "speed_warning.wav", kPlaySync);
    EXPECT_GE(took, std::chrono::milliseconds(SdlSoundPlayer::kDefaultToneMilliseconds));
    EXPECT_LT(took, 3s);
    EXPECT_TRUE(player_.lastStartDelay()) << "the helper reported no length";
}

TEST_F(SoundProcessPlayerTest, FileIsFoundInAnyCaseAndReadAfreshAtEveryPlay) {
    put("Sound_Reset.WAV", 200);
    EXPECT_GE(Took(player_, "sound_reset.wav", kPlaySync), 200ms);
    put("Sound_Reset.WAV", 1000);
    EXPECT_GE(Took(player_, "sound_reset.wav", kPlaySync), 1000ms)
        << "a file replaced while running plays its new content";
}

TEST_F(SoundProcessPlayerTest, FileThatIsNoPlayableWavReturnsAtOnce) {
    testing::WriteFileBytes(dir_.file("text.wav"), "this is not a sound");
    EXPECT_LT(Took(player_, "text.wav", kPlaySync), 1500ms);
    EXPECT_EQ(player_.lastStartDelay(), std::nullopt);
    EXPECT_TRUE(Helpers().empty());
}

TEST_F(SoundProcessPlayerTest, NewSoundKillsAndReapsTheHelperPlaying) {
    put("long.wav", 5000);
    put("short.wav", 300);
    player_.play("long.wav", kPlayAsync);
    const pid_t first = PlayingHelper();
    const auto took = Took(player_, "short.wav", kPlaySync);
    EXPECT_GE(took, 300ms);
    EXPECT_EQ(testing::ProcessOf(first), std::nullopt) << "the cut-off helper is left as a zombie";
    // The short sound's helper, closing its output, exits by itself and is reaped.
    EXPECT_TRUE(testing::WaitUntil([] { return Helpers().empty(); }, 10s));
}

TEST_F(SoundProcessPlayerTest, HelperOfASoundThatEndsByItselfIsReaped) {
    put("short.wav", 300);
    player_.play("short.wav", kPlayAsync);
    const pid_t helper = PlayingHelper();
    EXPECT_TRUE(testing::WaitUntil([&] { return !testing::ProcessOf(helper); }, 10s))
        << "the helper is left as a zombie after its sound";
}

TEST_F(SoundProcessPlayerTest, DestroyingThePlayerCutsOffItsSound) {
    put("long.wav", 5000);
    auto player = std::make_unique<SoundProcessPlayer>(files_, DROVANA_SOUND_HELPER);
    player->play("long.wav", kPlayAsync);
    const pid_t helper = PlayingHelper();
    const auto start = Clock::now();
    player.reset();
    EXPECT_LT(Clock::now() - start, 3s);
    EXPECT_EQ(testing::ProcessOf(helper), std::nullopt);
}

TEST_F(SoundProcessPlayerTest, NoDescriptorOfTheProgramReachesTheHelper) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);  // without close-on-exec on purpose
    const UniqueFd read(ends[0]);
    const UniqueFd write(ends[1]);
    const auto pipeName = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(ends[0]));
    put("long.wav", 5000);
    player_.play("long.wav", kPlayAsync);
    const std::string fds = "/proc/" + std::to_string(PlayingHelper()) + "/fd";
    std::vector<int> open;
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
        open.push_back(std::stoi(fd.path().filename().string()));
        // The helper's own descriptors come and go as its audio starts: one listed may be shut.
        std::error_code shutMeanwhile;
        EXPECT_NE(std::filesystem::read_symlink(fd.path(), shutMeanwhile), pipeName) << fd.path();
    }
    EXPECT_FALSE(error) << error.message();
    for (const int expected : {0, 1, 2, sound_helper::kStatusFd}) {
        EXPECT_NE(std::find(open.begin(), open.end(), expected), open.end()) << expected;
    }
}

TEST_F(SoundProcessPlayerTest, HelperEndsWithItsParent) {
    put("long.wav", 20000);
    // A shell as the parent, killed while its helper plays the 20 s sound.
    testing::ChildProcess parent({"/bin/sh", "-c",
                                  std::string("'") + DROVANA_SOUND_HELPER +
                                      "' --parent $$ --file <long.wav 3>/dev/null & wait"});
    pid_t helper = -1;
    ASSERT_TRUE(testing::WaitUntil(
        [&] {
            for (const auto& child : testing::ChildrenOf(parent.pid())) {
                helper = child.name == sound_helper::kProgramName ? child.pid : helper;
            }
            return helper > 0;
        },
        10s));
    parent.signal(SIGKILL);
    EXPECT_TRUE(testing::WaitUntil([&] { return Ended(helper); }, 10s));
}

TEST_F(SoundProcessPlayerTest, HelperEndsAtOnceWhenItsParentHasGoneAlready) {
    // It names a parent that is not the one that started it, as when the program has ended
    // before the helper ran and the helper was handed on to another process.
    testing::ChildProcess other({"/bin/sleep", "30"});
    const auto run = testing::RunToEnd({DROVANA_SOUND_HELPER, sound_helper::kParentOption,
                                        std::to_string(other.pid()), sound_helper::kToneOption},
                                       {}, 10s);
    EXPECT_EQ(run.exitCode, sound_helper::kExitOrphan) << run.err;
}

TEST_F(SoundProcessPlayerTest, AfterAFallbackToTheDummyDriverLaterHelpersGoStraightToIt) {
    put("short.wav", 300);
    put("long.wav", 5000);
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    player_.play("short.wav", kPlaySync);
    ASSERT_TRUE(testing::WaitUntil([] { return Helpers().empty(); }, 10s));
    player_.play("long.wav", kPlayAsync);
    const std::string environment =
        testing::ReadFileBytes("/proc/" + std::to_string(PlayingHelper()) + "/environ");
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_NE(environment.find(std::string("SDL_AUDIODRIVER=dummy") + '\0'), std::string::npos);
    EXPECT_EQ(environment.find("no-such-driver"), std::string::npos);
}

TEST_F(SoundProcessPlayerTest, MissingOrUnstartableHelperIsSilentAndImmediate) {
    put("one_second.wav", 1000);
    testing::WriteFileBytes(dir_.file("not-executable"), "#!/bin/sh\nsleep 1\n");
    std::filesystem::create_directory(dir_.file("a-folder"));
    struct Case {
        const char* name;
        std::string helper;
    };
    for (const Case& c : {Case{"missing", dir_.file("no-such-helper")},
                          Case{"not executable", dir_.file("not-executable")},
                          Case{"a folder", dir_.file("a-folder")}}) {
        SoundProcessPlayer player(files_, c.helper);
        ::testing::internal::CaptureStderr();
        const auto start = Clock::now();
        player.play("one_second.wav", kPlaySync);
        player.play("missing.wav", kPlaySync);
        const auto took = Clock::now() - start;
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_LT(took, 500ms) << c.name;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.name << ": " << said;
        EXPECT_NE(said.find(c.helper), std::string::npos) << c.name << ": " << said;
    }
}

TEST_F(SoundProcessPlayerTest, StuckHelperIsKilledAtTheBound) {
    put("one_second.wav", 1000);
    struct Case {
        const char* name;
        const char* body;
        std::chrono::milliseconds atLeast;  // the bound that applies
    };
    const SoundProcessPlayer::Bounds bounds{.start = 1000ms, .allowance = 500ms};
    const Case cases[] = {
        {.name = "never reports", .body = "exec sleep 60", .atLeast = bounds.start},
        {.name = "hangs after its report",
         .body = "echo 200 >&3; exec sleep 60",
         .atLeast = 200ms + bounds.allowance}};
    for (const Case& c : cases) {
        SoundProcessPlayer player(files_, fakeHelper(c.body), bounds);
        const auto took = Took(player, "one_second.wav", kPlaySync);
        EXPECT_GE(took, c.atLeast) << c.name;
        EXPECT_LT(took, 10s) << c.name;
        EXPECT_TRUE(Helpers().empty()) << c.name << ": the stuck helper is still there";
    }
}

TEST_F(SoundProcessPlayerTest, NoAudioOutputAtAllStopsStartingHelpers) {
    const std::string log = dir_.file("started");
    SoundProcessPlayer player(files_, fakeHelper("echo started >>'" + log + "'; exit " +
                                                 std::to_string(sound_helper::kExitNoAudio)));
    player.play("missing.wav", kPlaySync);
    player.play("missing.wav", kPlaySync);
    player.play("missing.wav", kPlayAsync);
    EXPECT_EQ(testing::ReadFileBytes(log), "started\n");
}

}  // namespace
}  // namespace drovana
