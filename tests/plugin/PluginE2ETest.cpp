// The real drovana beside the game host running our plugin, under a private Xvfb with openbox:
// the drive reaches Drovana only through the plugin's block, and Drovana's lines come back as
// game log lines on the host's game thread.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "GameHost.h"
#include "PluginTestSupport.h"
#include "RunningGame.h"
#include "SimWindow.h"
#include "TestSupport.h"
#include "XWindows.h"
#include "platform/fake/WavBytes.h"

namespace drovana::testing {
namespace {

using namespace std::chrono_literals;
namespace abi = plugin::abi;

constexpr const char* kMainTitle = "Drovana for ETS2/ATS";

// A file that cannot be opened gives an empty string, so a caller that polls simply tries again
// until the program has written it.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

class PluginE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(x_.display().empty()) << x_.failure();
        ASSERT_FALSE(AnyGameLinkObject());
        ASSERT_TRUE(plugin_.loadError().empty()) << plugin_.loadError();
    }

    // Stops a program that is still held when a test ends early. The drive test resets the pointer
    // after a normal exit, so nothing is signalled there.
    void TearDown() override {
        if (drovana_) {
            drovana_->signal(SIGKILL);
        }
    }

    // Points the child at the private display and at temporary folders for its home and runtime
    // files. The dummy audio driver lets it play sounds on a machine without a sound device.
    std::map<std::string, std::string> Environment() const {
        return {{"DISPLAY", x_.display()},
                {"XDG_RUNTIME_DIR", runtime_.path()},
                {"HOME", data_.path()},
                {"SDL_AUDIODRIVER", "dummy"},
                {"QT_QPA_PLATFORM", "xcb"}};
    }

    // The program starts with the data folder as its current directory, where the tests place and
    // read config.cfg; the inner scope limits that change to the start. The game window is opened
    // and focused last, once the main window is up, so that the main window does not take the
    // focus afterwards.
    void StartDrovanaBesideTheGame() {
        {
            ScopedCurrentDirectory inData(data_.path());
            drovana_ = std::make_unique<ChildProcess>(std::vector<std::string>{DROVANA_PROGRAM},
                                                      Environment());
        }
        ASSERT_TRUE(WaitUntil([&] { return WindowShown(kMainTitle); }, 15s))
            << "the main window did not appear";
        std::string error;
        window_ = sim::SimWindow::Open("Euro Truck Simulator 2", x_.display(), error);
        ASSERT_NE(window_, nullptr) << error;
        window_->focus();
    }

    bool WindowShown(const std::string& title) {
        return !VisibleWindows(x_.display(), title).empty();
    }

    void Xdotool(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "/usr/bin/xdotool");
        ChildProcess tool(std::move(arguments), Environment());
        const auto status = tool.wait(10s);
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }

    // Reads the file afresh at each try. The line end is part of the search, so a wanted value of
    // 480 is not found in 4800.
    bool WaitForConfigLine(std::string_view line, std::chrono::milliseconds timeout) {
        return WaitUntil(
            [&] {
                return ReadFile(data_.file("config.cfg")).find(std::string(line) + "\r\n") !=
                       std::string::npos;
            },
            timeout);
    }

    // Members are destroyed in reverse order: the program and the game window go first, then the
    // plugin and the folders, and the X server they need goes last.
    XServer x_{true};
    TempDir data_;
    TempDir runtime_;
    PluginUnderTest plugin_{PluginForm::SharedLibrary};
    std::unique_ptr<sim::SimWindow> window_;
    std::unique_ptr<ChildProcess> drovana_;
};

TEST_F(PluginE2ETest, ADriveThroughThePluginIsBookedAndItsLinesReachTheGameLog) {
    // The day starts at 479 driven minutes, and the step from 5000 to 5001 below adds one. That
    // makes 480 of 540, which leaves the 1:00 named in the warning.
    WriteFileBytes(data_.file("config.cfg"),
                   "tacho_driving_time=479\r\ntacho_week_driving_time=1000\r\n"
                   "tacho_twoweek_driving_time=2000\r\ntacho_newshift_time=1\r\n");
    WriteFileBytes(data_.file("sound_tacho_60.wav"), fake::SilentWav(100));
    RunningGame game(plugin_.entryPoints());
    ASSERT_TRUE(game.initialised());
    game.drive(5000, 80.0);
    StartDrovanaBesideTheGame();
    // This line is not in the starting file, so its appearance shows that the program has saved
    // since it started. The clock moves on only after that.
    ASSERT_TRUE(WaitForConfigLine("tacho_newweek_time=4000", 15s));

    game.drive(5001, 80.0);
    EXPECT_TRUE(WaitUntil(
        [&] {
            return game.logged(
                "ATTENTION! Allowed driving time: 1:00 "
                "(Full day DT)");
        },
        15s))
        << game.logText();
    EXPECT_TRUE(WaitForConfigLine("tacho_driving_time=480", 15s));

    // A normal end must return zero and leave the booked minute in the file, which is why the same
    // line is looked for again once the process has gone.
    drovana_->signal(SIGTERM);
    ASSERT_TRUE(ExitedWithZero(drovana_->wait(15s)));
    drovana_.reset();
    EXPECT_TRUE(WaitForConfigLine("tacho_driving_time=480", 1s));
    // The message after << is evaluated only on failure, so front() is not called on an empty
    // list.
    EXPECT_TRUE(game.violations().empty()) << game.violations().front();
}

TEST_F(PluginE2ETest, TheHotkeyReportArrivesAsGameLogLines) {
    RunningGame game(plugin_.entryPoints());
    ASSERT_TRUE(game.initialised());
    StartDrovanaBesideTheGame();
    std::this_thread::sleep_for(1500ms);

    Xdotool({"keydown", "F12"});
    // The key stays down until the report arrives or the time is up. The result is kept in a
    // variable so that the key is released before it is judged.
    const bool reported = WaitUntil(
        [&] {
            return game.logged(
                "Rest time: 0:00 (11:00)    Full day drive time: 0:00 "
                "(0:00/9:00) [0:00]       \"1:00 ()\"");
        },
        15s);
    Xdotool({"keyup", "F12"});
    EXPECT_TRUE(reported) << game.logText();
    const auto violations = game.violations();
    EXPECT_TRUE(violations.empty()) << violations.front();
}

}  // namespace
}  // namespace drovana::testing
