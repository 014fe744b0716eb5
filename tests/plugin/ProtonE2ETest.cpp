// A game under Wine as Proton runs it, beside Drovana for Linux: drovana-game-host.exe loads the
// Windows plugin that the Linux packages carry and shows the game's window; the native drovana on
// the same display books the drive, and its lines come back in the host's game log. Nothing but
// the plugin's Linux objects in /dev/shm joins the two.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "SimWindow.h"
#include "TestSupport.h"
#include "WineTools.h"
#include "XWindows.h"
#include "platform/fake/WavBytes.h"

namespace drovana::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kMainTitle = "Drovana for ETS2/ATS";
// Both the title given to the host's window and the title of the stand-alone window at the end of
// the test, so that Drovana meets the same name with and without a plugin behind it.
constexpr const char* kGameTitle = "Euro Truck Simulator 2";

std::string HostFile() {
    return Win64Build() + "/tools/gamehost/drovana-game-host.exe";
}

// Asked before the game starts and after it has quit. lstat does not follow links, so a dangling
// symbolic link under one of the names counts as present too.
bool AnyLinkFile() {
    for (const char* file : kLinuxLinkFiles) {
        struct stat info {};
        if (::lstat((std::string(kShm) + file).c_str(), &info) == 0) {
            return true;
        }
    }
    return false;
}

// drovana-game-host.exe under Wine, fed commands on its standard input; what it printed is kept.
class GameUnderWine {
public:
    // "Z:" is the drive under which Wine shows the Linux root, so the plugin's absolute path
    // becomes a Windows path. WINEDEBUG=-all silences Wine's own debug messages.
    GameUnderWine(const std::string& display)
        : process_(
              UnderWine({HostFile(), "--live", "--window", kGameTitle, "--script", "-",
                         "Z:" DROVANA_WINDOWS_PLUGIN}),
              {{"DISPLAY", display}, {"WINEDEBUG", "-all"}},
              ChildProcess::Options{.pipeStdin = true, .stderrFile = {}, .workingDirectory = {}}) {}

    void send(const std::string& commands) { process_.writeStdin(commands); }
    // Reads the output until a line contains `text`.
    bool waitFor(const std::string& text, std::chrono::milliseconds timeout) {
        // One deadline covers the whole call: each read gets just the time that is left, so a host
        // that keeps printing other lines cannot stretch the wait.
        const auto end = std::chrono::steady_clock::now() + timeout;
        // `at` refers to searched_, so the position lasts from call to call. A match moves it past
        // the matching line, and the next call looks at later lines only; without that, the wait
        // for "init(1.01) -> 0" after the reload would be met by the first load's line.
        for (std::size_t& at = searched_;; ++at) {
            for (; at < lines_.size(); ++at) {
                if (lines_[at].find(text) != std::string::npos) {
                    ++at;
                    return true;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left <= 0ms) {
                return false;
            }
            std::optional<std::string> line = process_.readLine(left);
            if (!line) {
                return false;
            }
            // The host is a Windows program whose lines may end in "\r\n"; the "\r" left over is
            // dropped.
            if (!line->empty() && line->back() == '\r') {
                line->pop_back();
            }
            lines_.push_back(*line);
            // Cancels the outer loop's ++at, so that the new line is looked at next. With 3 lines
            // searched, `at` is 3; it goes to 2 and back to 3, the index of the line just added.
            // From 0 it wraps round and returns to 0, which is well defined for an unsigned type.
            --at;
        }
    }
    // Ends it with "quit"; its exit status.
    std::optional<int> quit() {
        send("quit\n");
        process_.closeStdin();
        const auto status = process_.wait(60s);
        std::optional<std::string> line;
        // Collects what was printed up to the end, so that transcript() and printed() cover the
        // shutdown as well. The loop stops at the first read that yields no line within a second.
        while ((line = process_.readLine(1s))) {
            lines_.push_back(*line);
        }
        return status;
    }
    std::string transcript() const {
        std::string all;
        for (const auto& line : lines_) {
            all += line + "\n";
        }
        return all;
    }
    // Searches the lines read so far, without reading more or moving the position of waitFor().
    bool printed(const std::string& text) const {
        return transcript().find(text) != std::string::npos;
    }

private:
    ChildProcess process_;
    std::vector<std::string> lines_;
    std::size_t searched_ = 0;
};

class ProtonE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come first: when the tests are not requested the macro returns from SetUp, and
        // the checks below do not run.
        DROVANA_REQUIRE_WINE({HostFile(), DROVANA_WINDOWS_PLUGIN});
        ASSERT_FALSE(x_.display().empty()) << x_.failure();
        ASSERT_FALSE(AnyLinkFile()) << "the game link's files are there before the game";
    }
    void TearDown() override {
        // Also reached after a failed ASSERT in the test; the pointer is still null when the test
        // stopped before StartDrovana().
        if (drovana_) {
            drovana_->signal(SIGKILL);
        }
    }

    // HOME and the runtime folder are temporary, which keeps the run away from the user's own. The
    // dummy driver needs no sound device, and xcb makes Qt open its window on the X display that
    // the tests search.
    Environment DrovanaEnvironment() const {
        return {{"DISPLAY", x_.display()},
                {"XDG_RUNTIME_DIR", runtime_.path()},
                {"HOME", data_.path()},
                {"SDL_AUDIODRIVER", "dummy"},
                {"QT_QPA_PLATFORM", "xcb"}};
    }

    void StartDrovana() {
        drovana_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{DROVANA_PROGRAM}, DrovanaEnvironment(),
            ChildProcess::Options{
                .pipeStdin = false, .stderrFile = {}, .workingDirectory = data_.path()});
        ASSERT_TRUE(
            WaitUntil([&] { return !VisibleWindows(x_.display(), kMainTitle).empty(); }, 20s))
            << "the main window did not appear";
    }

    bool WaitForConfigLine(const std::string& line, std::chrono::milliseconds timeout) {
        // The line end is part of the search, so that a longer number does not match:
        // "tacho_driving_time=48" is not found in "tacho_driving_time=480".
        return WaitUntil(
            [&] {
                return ReadFileBytes(data_.file("config.cfg")).find(line + "\r\n") !=
                       std::string::npos;
            },
            timeout);
    }

    // Strongly red pixels in Drovana's window: "Telemetry is not working!" is its one red text.
    int RedPixelsInDrovana() {
        // -1 stands for a failed count, which meets neither check of the test: not "equal to 0"
        // and not "more than 20".
        const auto windows = VisibleWindows(x_.display(), kMainTitle);
        if (windows.empty()) {
            return -1;
        }
        const std::string shot = data_.file("window.png");
        const Environment display{{"DISPLAY", x_.display()}};
        if (RunToEnd({"/usr/bin/import", "-window", windows.front(), shot}, display, 30s)
                .exitCode != 0) {
            return -1;
        }
        // Everything farther than 25% from pure red turns black, then the red turns white, so the
        // mean is the white share of the picture. In 100 x 100 pixels with 50 red ones it is
        // 0.005, and 0.005 * 10000 gives 50.
        const auto counted = RunToEnd(
            {"/usr/bin/convert", shot, "-fuzz", "25%", "-fill", "black", "+opaque", "#FF0000",
             "-fill", "white", "-opaque", "#FF0000", "-format", "%[fx:round(mean*w*h)]", "info:"},
            {}, 30s);
        return counted.exitCode == 0 ? std::stoi(counted.out) : -1;
    }

    void Xdotool(const std::string& action, const std::string& key) {
        ASSERT_EQ(
            RunToEnd({"/usr/bin/xdotool", action, key}, {{"DISPLAY", x_.display()}}, 10s).exitCode,
            0);
    }

    XServer x_{true};
    TempDir data_;
    TempDir runtime_;
    std::unique_ptr<ChildProcess> drovana_;
};

TEST_F(ProtonE2ETest, AGameUnderWineIsBookedAlertedAndReportedByDrovanaForLinux) {
    // Written before the program starts. Driving stands at 479 minutes, so one more game minute
    // makes 480, or 8:00 of the 9:00 in the expected lines, and leaves the 1:00 of the alert.
    WriteFileBytes(data_.file("config.cfg"),
                   "tacho_driving_time=479\r\ntacho_week_driving_time=1000\r\n"
                   "tacho_twoweek_driving_time=2000\r\ntacho_newshift_time=1\r\n");
    WriteFileBytes(data_.file("sound_tacho_60.wav"), fake::SilentWav(100));
    // As a player does: Drovana from the menu, then the game, whose window comes to the front.
    StartDrovana();
    GameUnderWine game(x_.display());
    ASSERT_TRUE(game.waitFor("init(1.01) -> 0", 60s)) << game.transcript();
    EXPECT_TRUE(
        game.printed("log message: drovana-telemetry: under Wine: the game link is in "
                     "the system's /dev/shm as well"))
        << game.transcript();
    game.send("clock 5000\nspeed 80\nstart\n");
    // The seeded file has no such key, so the line shows that Drovana has read the game's clock
    // and saved. Waiting for it before the next clock command makes the step from 5000 to 5001 one
    // booked minute: 479 becomes 480.
    ASSERT_TRUE(WaitForConfigLine("tacho_newweek_time=4000", 30s)) << game.transcript();
    EXPECT_EQ(RedPixelsInDrovana(), 0) << "\"Telemetry is not working!\" while the game runs";

    game.send("clock 5001\n");
    EXPECT_TRUE(
        game.waitFor("log message: ATTENTION! Allowed driving time: 1:00 (Full day DT)", 30s))
        << game.transcript();
    EXPECT_TRUE(WaitForConfigLine("tacho_driving_time=480", 30s));

    // The key stays down until its line is back in the game log, so that the release cannot come
    // before the press was noticed.
    Xdotool("keydown", "F12");
    EXPECT_TRUE(game.waitFor(
        "log message: Rest time: 0:00 (11:00)    Full day drive time: 1:00 (8:00/9:00)", 30s))
        << game.transcript();
    Xdotool("keyup", "F12");

    // The game unloads the plugin and loads it again: its files go and come back.
    game.send("reload\n");
    // As waitFor() moves forward only, these two waits also prove the order: first the shutdown,
    // then a new init.
    ASSERT_TRUE(game.waitFor("shut down", 30s)) << game.transcript();
    ASSERT_TRUE(game.waitFor("init(1.01) -> 0", 30s)) << game.transcript();
    game.send("clock 5002\nspeed 80\nstart\n");
    // 480 and the minute from 5001 to 5002: the accounts go on across the reload.
    EXPECT_TRUE(WaitForConfigLine("tacho_driving_time=481", 30s)) << game.transcript();

    const auto status = game.quit();
    EXPECT_TRUE(ExitedWithZero(status)) << game.transcript();
    EXPECT_FALSE(game.printed("violation")) << game.transcript();
    EXPECT_FALSE(AnyLinkFile()) << "the game left its files in /dev/shm";

    // The next window titled as the game finds no telemetry any more.
    std::string error;
    // The window has to stay open while the pixels are polled. It has the game's title but no
    // telemetry objects behind it, which is what brings up the red text.
    auto window = sim::SimWindow::Open(kGameTitle, x_.display(), error);
    ASSERT_NE(window, nullptr) << error;
    EXPECT_TRUE(WaitUntil([&] { return RedPixelsInDrovana() > 20; }, 20s))
        << "Drovana does not show \"Telemetry is not working!\"";
}

}  // namespace
}  // namespace drovana::testing
