// The .deb built from this tree, unpacked into a temporary root: its contents, then its launcher
// started as a player would, beside the simulator under a private Xvfb. In a fresh ETS2 profile
// the launcher makes the voice pack and runs Drovana there; Drovana saves config.cfg on SIGTERM.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DesktopSession.h"
#include "TestSupport.h"
#include "app/MainWindow.h"

namespace drovana::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kMainTitle(kMainWindow.caption);

// Made once for the suite: cpack's .deb and its files unpacked below root().
class Package {
public:
    // A step that fails leaves its message in failure_ and ends the work, because a constructor
    // cannot use gtest's ASSERT macros. Tests must check failure() before they use the package.
    Package() {
        const auto packed =
            RunToEnd({"/usr/bin/cpack", "--config", DROVANA_BINARY_DIR "/CPackConfig.cmake", "-G",
                      "DEB", "-B", folder_.file("package")});
        if (packed.exitCode != 0) {
            failure_ = "cpack failed:\n" + packed.out + packed.err;
            return;
        }
        for (const auto& entry : fs::directory_iterator(folder_.file("package"))) {
            // cpack may leave working files in the same folder, so the extension picks out the
            // package.
            if (entry.path().extension() == ".deb") {
                debs_.push_back(entry.path().string());
            }
        }
        if (debs_.size() != 1) {
            failure_ = "expected one .deb, found " + std::to_string(debs_.size());
            return;
        }
        // Only extracts the files: nothing is installed, no maintainer script runs and no root
        // rights are needed.
        const auto unpacked = RunToEnd({"/usr/bin/dpkg", "-x", debs_.front(), root()});
        if (unpacked.exitCode != 0) {
            failure_ = "dpkg -x failed: " + unpacked.err;
        }
    }

    const std::string& failure() const { return failure_; }
    // Needs an empty failure(); before that the list may have no element.
    const std::string& deb() const { return debs_.front(); }
    std::string root() const { return folder_.file("root"); }
    std::string file(const std::string& path) const { return root() + "/" + path; }
    // A folder with a space in its name, as users' folders may have.
    std::string scratch(const std::string& name) const {
        const std::string path = folder_.file("scratch dir/" + name);
        fs::create_directories(path);
        return path;
    }

private:
    TempDir folder_;
    std::string failure_;
    std::vector<std::string> debs_;
};

class PackageTest : public ::testing::Test {
protected:
    // Packing is done once and shared, so tests must not change the unpacked files. The reset
    // after the last test destroys the package together with its temporary folder.
    static void SetUpTestSuite() { package_ = std::make_unique<Package>(); }
    static void TearDownTestSuite() { package_.reset(); }

    void SetUp() override {
        ASSERT_EQ(package_->failure(), "");
        ASSERT_EQ(session_.failure(), "");
    }

    // The installed launcher, as the desktop entry starts it, for a user with this home.
    std::unique_ptr<ProgramRun> Launcher(const std::string& home) {
        auto run = std::make_unique<ProgramRun>(
            session_.display(),
            std::vector<std::string>{package_->file("usr/games/drovana"), "--game", "ets2"});
        run->setVariable("HOME", home);
        // An empty value counts as unset under the XDG rules, so the data goes to .local/share
        // below the given home, whatever the variable holds for the user running the tests.
        run->setVariable("XDG_DATA_HOME", "");
        // In a sanitizer build: libdbus, loaded by Qt, keeps one buffer past exit.
        run->setVariable("LSAN_OPTIONS",
                         "suppressions=" DROVANA_SOURCE_DIR "/tests/lsan-suppressions.txt");
        return run;
    }

    // Fails with the program's exit status when it ended before its window appeared.
    ::testing::AssertionResult WindowAppears(ProgramRun& run) {
        // Also stops waiting when the program has ended, so an early exit is reported at once and
        // not after a minute.
        WaitUntil([&] { return !session_.windows(kMainTitle).empty() || !run.running(); }, 60s);
        // Looked at before the window, so a program that showed its window and then ended still
        // counts as a failure.
        if (!run.running()) {
            return ::testing::AssertionFailure()
                   << "the program ended before its window appeared, "
                   << ExitedWithZero(run.process()->wait(0s)).message();
        }
        // A timeout gives a plain false without text, which is why the callers add their own
        // message.
        return ::testing::AssertionResult(!session_.windows(kMainTitle).empty());
    }

    static std::string CurrentFolderOf(ProgramRun& run) {
        std::error_code error;
        // If the link cannot be read, the error code keeps this from throwing and the result is an
        // empty string, which fails the caller's comparison.
        return fs::read_symlink("/proc/" + std::to_string(run.process()->pid()) + "/cwd", error)
            .string();
    }

    static int WavFilesIn(const std::string& folder) {
        int count = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            count += entry.path().extension() == ".wav" ? 1 : 0;
        }
        return count;
    }

    static std::unique_ptr<Package> package_;
    // A new session for each test, so no window from an earlier one can be taken for the
    // program's.
    DesktopSession session_{{.windowManager = false}};
};

std::unique_ptr<Package> PackageTest::package_;

TEST_F(PackageTest, HoldsTheProgramsIconsAndAValidDesktopEntry) {
    const auto control =
        RunToEnd({"/usr/bin/dpkg-deb", "-f", package_->deb(), "Package", "Depends", "Recommends"});
    ASSERT_EQ(control.exitCode, 0) << control.err;
    // With several fields requested, dpkg-deb prints each with its name in front, so the name can
    // be part of the text looked for.
    for (const char* field :
         {"Package: drovana", "libqt6widgets6", "libsdl2-2.0-0", "Recommends: espeak-ng, sox"}) {
        EXPECT_NE(control.out.find(field), std::string::npos) << field << " in\n" << control.out;
    }
    for (const char* program :
         {"games/drovana", "games/drovana-sim", "games/drovana-voice", "games/drovana-plugin",
          "lib/drovana/drovana", "lib/drovana/drovana-sound"}) {
        const std::string path = package_->file(std::string("usr/") + program);
        EXPECT_EQ(::access(path.c_str(), X_OK), 0) << path << " is not executable";
    }
    for (const char* size : {"16x16", "24x24", "32x32", "48x48", "64x64", "128x128", "256x256"}) {
        const std::string icon =
            package_->file(std::string("usr/share/icons/hicolor/") + size + "/apps/drovana.png");
        // The size is read only when the file exists, since file_size throws for a missing one.
        EXPECT_TRUE(fs::exists(icon) && fs::file_size(icon) > 0) << icon;
    }
    EXPECT_TRUE(fs::exists(package_->file("usr/share/icons/hicolor/scalable/apps/drovana.svg")));
    for (const std::string game : {"ets2", "ats"}) {
        const std::string desktop =
            package_->file("usr/share/applications/drovana-" + game + ".desktop");
        // The entry calls the program by its bare name, which the desktop finds through PATH; the
        // tests start the unpacked copy by its full path instead.
        EXPECT_NE(ReadFileBytes(desktop).find("Exec=drovana --game " + game), std::string::npos)
            << desktop;
        const auto valid = RunToEnd({"/usr/bin/desktop-file-validate", desktop});
        EXPECT_EQ(valid.exitCode, 0) << valid.out << valid.err;
    }
}

TEST_F(PackageTest, FirstStartMakesTheVoicePackAndAFileTheUserRemovedStaysRemoved) {
    const std::string home = package_->scratch("first/home dir");
    const std::string data = home + "/.local/share/drovana/ets2";

    auto first = Launcher(home);
    first->start();
    ASSERT_TRUE(WindowAppears(*first)) << "the window did not appear";
    // The launcher replaces itself with Drovana, so the started process is the program.
    EXPECT_EQ(CurrentFolderOf(*first), fs::weakly_canonical(data).string());
    EXPECT_TRUE(fs::exists(data + "/sound_time_remains.wav"));
    // A lower bound, so adding sounds does not break the test.
    EXPECT_GE(WavFilesIn(data), 120) << "the voice pack is not complete";
    // The settings are written while the program shuts down, so the check for config.cfg has to
    // come after this.
    ASSERT_TRUE(first->end()) << "the program on SIGTERM";
    EXPECT_TRUE(fs::exists(data + "/config.cfg"));

    // One sound is removed between two starts with the same home, which leaves a data folder that
    // exists but is no longer complete.
    fs::remove(data + "/sound_tacho_5.wav");
    auto second = Launcher(home);
    second->start();
    ASSERT_TRUE(WindowAppears(*second)) << "the window did not appear again";
    // The launcher does its work before Drovana takes its place, so once the window is up, a file
    // it meant to make again would be there.
    EXPECT_FALSE(fs::exists(data + "/sound_tacho_5.wav")) << "a removed alert was made again";
    EXPECT_TRUE(second->end()) << "the program on SIGTERM";
}

TEST_F(PackageTest, WithoutVoiceToolsTheLauncherSaysHowToGetThemAndStartsDrovana) {
    const std::string tools = package_->scratch("bin without voice tools");
    // PATH cannot hide single programs, so a folder of links to everything in /usr/bin except the
    // two voice tools takes its place. The launcher still finds the other commands it calls.
    for (const auto& entry : fs::directory_iterator("/usr/bin")) {
        const std::string name = entry.path().filename().string();
        if (name != "espeak-ng" && name != "sox") {
            fs::create_symlink(entry.path(), tools + "/" + name);
        }
    }
    const std::string dataHome = package_->scratch("second/data home");
    const std::string data = dataHome + "/drovana/ets2";
    const std::string log = package_->scratch("second") + "/launcher.log";

    auto run = Launcher(package_->scratch("second/home dir"));
    run->setVariable("PATH", tools);
    // Replaces the empty value set by Launcher(), so this run also shows that a data home given by
    // the user is followed.
    run->setVariable("XDG_DATA_HOME", dataHome);
    ChildProcess::Options options;
    options.stderrFile = log;
    run->start(options);
    // Missing tools must not keep the program from starting. The log is complete enough to read
    // from here on, because the launcher has already handed over.
    ASSERT_TRUE(WindowAppears(*run)) << "the window did not appear:\n" << ReadFileBytes(log);
    EXPECT_EQ(CurrentFolderOf(*run), fs::weakly_canonical(data).string());
    EXPECT_NE(ReadFileBytes(log).find("sudo apt-get install espeak-ng sox"), std::string::npos)
        << ReadFileBytes(log);
    // The folder is made and used, but no sound may be left in it, not even an empty or partial
    // one.
    EXPECT_EQ(WavFilesIn(data), 0);
    ASSERT_TRUE(run->end()) << "the program on SIGTERM";
    EXPECT_TRUE(fs::exists(data + "/config.cfg"));
}

}  // namespace
}  // namespace drovana::testing
