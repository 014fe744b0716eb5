// drovana.exe beside the game host running drovana-telemetry.dll, in one Wine prefix on the test
// display: the drive reaches the program only through the plugin's mappings, and its lines come
// back as game log lines on the host's game thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "PluginTestCases.h"
#include "RunningGame.h"
#include "Win32TestSupport.h"
#include "WinSimWindow.h"
#include "platform/fake/WavBytes.h"

namespace drovana::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kMainTitle = "Drovana for ETS2/ATS";

// Returns the visible top-level window that belongs to the process and has exactly this title, or
// null. Matching the process as well keeps a window of the same name in another program from being
// taken for it.
HWND FindProcessWindow(DWORD processId, const std::string& title) {
    struct Search {
        DWORD processId;
        std::string title;
        HWND window = nullptr;
    } search{processId, title};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            // EnumWindows() takes a plain function, so the lambda captures nothing and gets the
            // search through its LPARAM.
            auto& wanted = *reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            char text[256] = {};
            ::GetWindowTextA(window, text, sizeof(text));
            if (owner == wanted.processId && wanted.title == text && ::IsWindowVisible(window)) {
                wanted.window = window;
                // FALSE ends the enumeration at the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.window;
}

// Runs the game inside the test process, through the plugin's library file, and Drovana as a
// process of its own. Each test has a fresh folder, which holds the config.cfg that the test
// prepares and reads back.
class PluginWineE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::GetSystemMetrics(SM_CXSCREEN) <= 0) {
            GTEST_SKIP() << "no display";
        }
        ASSERT_FALSE(AnyGameLinkObject());
        ASSERT_TRUE(plugin_.loadError().empty()) << plugin_.loadError();
        folder_ = fs::temp_directory_path() / UniqueName("drovana-plugin-e2e");
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // TearDown() also runs after a skipped or failed SetUp(), when there may be no process. A
        // result of -1 is taken as still running, and only then is the process ended.
        if (program_ && WaitForExit(program_, 0ms) == -1) {
            ::TerminateProcess(program_.get(), 1);
            // Waits for the end so that the process no longer holds files in the folder that is
            // removed next.
            WaitForExit(program_, 10s);
        }
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    // Brings up Drovana first and the game window second, then waits until the game window stays
    // in front. A test calls it after creating its RunningGame, so the plugin's objects exist
    // before the program starts.
    void StartDrovanaBesideTheGame() {
        // Z: is Wine's drive for the Unix root, so the program's Unix path can follow it directly.
        program_ = StartProcess("\"Z:" DROVANA_PROGRAM "\"", folder_.string());
        ASSERT_TRUE(program_);
        const DWORD processId = ::GetProcessId(program_.get());
        ASSERT_TRUE(Eventually([&] { return FindProcessWindow(processId, kMainTitle); }, 30s))
            << "the main window did not appear";
        std::string error;
        game_ = sim::WinSimWindow::Open("Euro Truck Simulator 2", error);
        ASSERT_NE(game_, nullptr) << error;
        ASSERT_TRUE(KeepInFront(
            game_->handle(), [&] { game_->show(); }, 20s))
            << "the game window does not stay in front";
    }

    // Reads the file anew on each poll. The line end is part of the search, so waiting for
    // "tacho_driving_time=48" would not be satisfied by "tacho_driving_time=480".
    bool WaitForConfigLine(const std::string& line, std::chrono::milliseconds timeout) {
        return Eventually(
            [&] {
                return ReadFileBytes((folder_ / "config.cfg").string()).find(line + "\r\n") !=
                       std::string::npos;
            },
            timeout);
    }

    PluginUnderTest plugin_{PluginForm::SharedLibrary};
    fs::path folder_;
    UniqueHandle program_;
    std::unique_ptr<sim::WinSimWindow> game_;
};

// Starts one minute short of a limit and drives that minute: the stored 479 becomes 480 when the
// clock goes from 5000 to 5001. Of a 9:00 day, 540 minutes, that leaves 60, the 1:00 in the
// expected line.
TEST_F(PluginWineE2ETest, ADriveThroughThePluginIsBookedAndItsLinesReachTheGameLog) {
    WriteFileBytes((folder_ / "config.cfg").string(),
                   "tacho_driving_time=479\r\ntacho_week_driving_time=1000\r\n"
                   "tacho_twoweek_driving_time=2000\r\ntacho_newshift_time=1\r\n");
    WriteFileBytes((folder_ / "sound_tacho_60.wav").string(), fake::SilentWav(100));
    // A local of the test, so its thread has shut the plugin down before the fixture lets go of
    // the library.
    RunningGame game(plugin_.entryPoints());
    ASSERT_TRUE(game.initialised());
    game.drive(5000, 80.0);
    StartDrovanaBesideTheGame();
    // The clock must not move on until the program has saved its state for minute 5000; otherwise
    // it might see 5001 first and have no minute to book.
    ASSERT_TRUE(WaitForConfigLine("tacho_newweek_time=4000", 20s));

    game.drive(5001, 80.0);
    EXPECT_TRUE(Eventually(
        [&] { return game.logged("ATTENTION! Allowed driving time: 1:00 (Full day DT)"); }, 20s))
        << game.logText();
    EXPECT_TRUE(WaitForConfigLine("tacho_driving_time=480", 20s));
    const auto violations = game.violations();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(violations.empty()) << violations.front();
}

// No drive() is called, so the game stays paused at clock 0 and the times driven and rested in the
// report are 0:00.
TEST_F(PluginWineE2ETest, TheHotkeyReportArrivesAsGameLogLines) {
    if (!HaveXdotool()) {
        GTEST_SKIP() << "needs /usr/bin/xdotool for the key";
    }
    RunningGame game(plugin_.entryPoints());
    ASSERT_TRUE(game.initialised());
    StartDrovanaBesideTheGame();
    ::Sleep(1500);

    ASSERT_TRUE(RunXdotool("keydown F12"));
    // The key is held down while polling and the result is kept, so that the key is released
    // before anything is checked, even when no report came.
    const bool reported = Eventually(
        [&] {
            return game.logged(
                "Rest time: 0:00 (11:00)    Full day drive time: 0:00 "
                "(0:00/9:00) [0:00]       \"1:00 ()\"");
        },
        20s);
    RunXdotool("keyup F12");
    EXPECT_TRUE(reported) << game.logText();
    const auto violations = game.violations();
    EXPECT_TRUE(violations.empty()) << violations.front();
}

}  // namespace
}  // namespace drovana::testing
