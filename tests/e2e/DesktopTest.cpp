// The real drovana program beside the simulator, under a private Xvfb with openbox and a tray.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "DesktopSession.h"
#include "TestSupport.h"
#include "XKeyboard.h"
#include "XWindows.h"
#include "app/HotkeyDialog.h"
#include "app/MainWindow.h"
#include "platform/fake/WavBytes.h"

namespace drovana::testing {
namespace {

using namespace std::chrono_literals;

const std::string kMainTitle(kMainWindow.caption);

// The first line of the status report on a first start at game minute 2000.
constexpr const char* kFirstReport =
    "Rest time: 0:00 (11:00)    Full day drive time: 0:00 (0:00/9:00) [0:00]       \"1:00 ()\"";

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// Each test gets a desktop session of its own with the program as a separate process. Results can
// only be seen from outside, in the config file, the windows on the display and the lines that
// reach the simulator, so the checks poll with a time limit.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(session_.failure(), ""); }

    std::string Path(std::string_view name) const { return program_.file(name); }

    // Set the simulator's clock and activity, and any config file, before calling this. The game
    // window is opened after the program's, so that it is the one in front.
    void StartBesideTheGame() {
        program_.start();
        ASSERT_TRUE(session_.waitForWindow(kMainTitle)) << "the main window did not appear";
        ASSERT_NE(session_.openWindow("Euro Truck Simulator 2"), nullptr) << session_.failure();
    }

    bool WaitForConfigLine(std::string_view line, std::chrono::milliseconds timeout) {
        return WaitUntil(
            [&] {
                // The line break is part of the search, so a longer number does not match:
                // "tacho_driving_time=48" is not found in "tacho_driving_time=480".
                return ReadFileBytes(Path("config.cfg")).find(std::string(line) + "\r\n") !=
                       std::string::npos;
            },
            timeout);
    }

    // The id of the program's icon once it docks in the tray, as a small window of its class;
    // empty when none does.
    std::string WaitForTrayIcon() {
        std::string icon;
        // The result of the wait can be ignored, because after a timeout the string still holds
        // the last, empty answer.
        WaitUntil(
            [&] {
                icon = TrayIconWindow(session_.display(), "Drovana");
                return !icon.empty();
            },
            10s);
        return icon;
    }

    // The main window alone, as a test artifact.
    void SaveScreenshot(const std::string& name) {
        const auto windows = session_.windows(kMainTitle);
        ASSERT_FALSE(windows.empty());
        std::filesystem::create_directories(DROVANA_ARTIFACTS);
        // DISPLAY points the tool at the session's own X server, where the window is.
        ChildProcess shot({"/usr/bin/import", "-window", windows.front(),
                           std::string(DROVANA_ARTIFACTS) + "/" + name},
                          Environment{{"DISPLAY", session_.display()}});
        shot.wait(20s);
    }

    sim::GameSimulator& simulator() { return session_.simulator(); }

    // Declared before program_, which refers to an object the session hands out; members are
    // initialised in this order.
    DesktopSession session_{{.windowManager = true, .tray = true}};
    ProgramRun& program_ = session_.program();
};

TEST_F(DesktopTest, FirstStartWritesNothingUntilTheSixthCountingTickThenTheDefaults) {
    simulator().setClock(1000);
    // Inactive telemetry gives no counting ticks, so the time that passes below must not bring the
    // save.
    simulator().setActive(0);
    StartBesideTheGame();
    // Nothing signals that a file was not written, so the test can only wait and look.
    std::this_thread::sleep_for(3500ms);
    EXPECT_FALSE(Exists(Path("config.cfg")));

    simulator().setActive(1);
    ASSERT_TRUE(WaitUntil([&] { return Exists(Path("config.cfg")); }, 10s));
    const std::string config = ReadFileBytes(Path("config.cfg"));
    // A sample of the defaults, besides tacho_newweek_time, which here equals the clock of this
    // first start.
    for (const char* line : {"max_driving_time=540", "max_week_driving_time=3360",
                             "sleeping_time=660", "hotkey_tacho=[123]", "tacho_newweek_time=1000",
                             "use_newshift_time=0", "use_speed_warning=1"}) {
        EXPECT_NE(config.find(std::string(line) + "\r\n"), std::string::npos) << line;
    }
}

TEST_F(DesktopTest, DrivingIsBookedAndTheAlertAndResetLinesReachTheGame) {
    // The account starts one minute short of the alert: 479 of 540 minutes are driven.
    WriteFileBytes(Path("config.cfg"),
                   "tacho_driving_time=479\r\ntacho_week_driving_time=1000\r\n"
                   "tacho_twoweek_driving_time=2000\r\ntacho_newshift_time=1\r\n");
    WriteFileBytes(Path("sound_tacho_60.wav"), fake::SilentWav(100));
    simulator().setClock(5000);
    simulator().setSpeedKmh(80.0);
    simulator().setActive(1);
    StartBesideTheGame();
    // The seeded file has no such line, so the program must have written it. Only then has it
    // surely taken up clock 5000 as its starting point and may the clock move.
    ASSERT_TRUE(WaitForConfigLine("tacho_newweek_time=4000", 10s));

    // One minute at 80 km/h makes 480, and 540 - 480 leaves 60, the "1:00" of the message.
    simulator().setClock(5001);
    EXPECT_TRUE(
        session_.waitForGameLine("ATTENTION! Allowed driving time: 1:00 (Full day DT)", 10s));
    EXPECT_TRUE(WaitForConfigLine("tacho_driving_time=480", 10s));

    simulator().setSpeedKmh(0.0);
    // The program has to see the truck standing before the clock jumps, or the jump could be
    // booked as driving.
    std::this_thread::sleep_for(1s);
    // 700 minutes of standing exceed the 660 of a full rest, so the day's account goes back to 0.
    simulator().setClock(5001 + 700);
    EXPECT_TRUE(session_.waitForGameLine("Reset of Full day drive time!", 10s));
    EXPECT_TRUE(WaitForConfigLine("tacho_driving_time=0", 10s));

    ASSERT_TRUE(session_.activate(kMainTitle));
    std::this_thread::sleep_for(1s);
    SaveScreenshot("main-window.png");

    // A signal closes like the close box: save, then the backup.
    ASSERT_TRUE(program_.end());
    EXPECT_EQ(ReadFileBytes(Path("config.cfg")), ReadFileBytes(Path("config.cfg.bak")));
}

TEST_F(DesktopTest, HotkeyReportsOnlyWhileTheGameWindowHasTheFocus) {
    simulator().setClock(2000);
    simulator().setActive(0);
    StartBesideTheGame();
    std::this_thread::sleep_for(1500ms);

    // Held down until the report arrives, not tapped, so that the program has time to notice the
    // key.
    ASSERT_TRUE(session_.xdotool({"keydown", "F12"}));
    const bool reported = session_.waitForGameLine(kFirstReport, 10s);
    // Released before the result is checked, so that a missing report does not leave the key down.
    ASSERT_TRUE(session_.xdotool({"keyup", "F12"}));
    // The message is only built when the check fails; it then lists the lines the game did get.
    EXPECT_TRUE(reported) << [&] {
        std::string all;
        for (const auto& line : simulator().lines())
            all += "[" + line.text + "]\n";
        return all;
    }();

    // The same key again, now with the program's own window in front. The count of lines must
    // stand still however long the key is held.
    ASSERT_TRUE(session_.activate(kMainTitle));
    std::this_thread::sleep_for(1500ms);
    const std::size_t before = simulator().lines().size();
    ASSERT_TRUE(session_.xdotool({"keydown", "F12"}));
    std::this_thread::sleep_for(2500ms);
    ASSERT_TRUE(session_.xdotool({"keyup", "F12"}));
    EXPECT_EQ(simulator().lines().size(), before);
}

TEST_F(DesktopTest, SecondCopyIsRefusedAndTheFirstGoesOn) {
    simulator().setClock(3000);
    simulator().setActive(1);
    StartBesideTheGame();
    // The file shows that the first copy is up and counting before the second one tries.
    ASSERT_TRUE(WaitUntil([&] { return Exists(Path("config.cfg")); }, 10s));

    // The guard must not depend on the environment: here the runtime folder is unset.
    program_.setVariable("XDG_RUNTIME_DIR", "");
    auto second = program_.startAnother();
    // The message box is found by its own title, which is not that of the main window.
    ASSERT_TRUE(session_.waitForWindow("Drovana")) << "no message box";
    ASSERT_TRUE(session_.activate("Drovana"));
    ASSERT_TRUE(session_.xdotool({"key", "--clearmodifiers", "Return"}));
    // Being refused is a normal end, so the exit status has to be zero.
    EXPECT_TRUE(ExitedWithZero(second->wait(10s))) << "the second copy";
    second.reset();

    EXPECT_TRUE(program_.running()) << "the first copy was disturbed";
    EXPECT_FALSE(session_.windows(kMainTitle).empty());
    // Closing writes the backup, so its absence shows that the first copy was not closed and the
    // second left none behind.
    EXPECT_FALSE(Exists(Path("config.cfg.bak")));
}

// Both profiles at once: each books only the drive of its own game's window.
TEST_F(DesktopTest, TwoProfilesSideBySideBookOnlyTheirOwnGamesDrive) {
    const std::string start = "tacho_driving_time=100\r\ntacho_newshift_time=1\r\n";
    // Two runs with a config file each; the session's own program is not started in this test.
    ProgramRun europe(session_.display(), {BuiltProgram(), "--game", "ets2"});
    ProgramRun america(session_.display(), {BuiltProgram(), "--game", "ats", "--limits", "usa"});
    WriteFileBytes(europe.file("config.cfg"), start);
    WriteFileBytes(america.file("config.cfg"), start);
    const auto config = [](const ProgramRun& run) { return ReadFileBytes(run.file("config.cfg")); };
    // Waits until the run's file holds the line, as the periodic save writes it some ticks after
    // the drive.
    const auto books = [&](const ProgramRun& run, const std::string& line) {
        return WaitUntil([&] { return config(run).find(line + "\r\n") != std::string::npos; }, 10s);
    };
    simulator().setClock(5000);
    simulator().setSpeedKmh(80.0);
    simulator().setActive(1);
    europe.start();
    america.start();
    ASSERT_TRUE(WaitUntil([&] { return session_.windows(kMainTitle).size() == 2; }, 15s));

    ASSERT_NE(session_.openWindow("Euro Truck Simulator 2"), nullptr) << session_.failure();
    // A changed file proves that counting began at clock 5000; moving the clock earlier could lose
    // part of the 30 minutes.
    ASSERT_TRUE(WaitUntil([&] { return config(europe) != start; }, 10s)) << "no counting";
    simulator().setClock(5030);
    // 100 minutes from the file and 30 driven make 130.
    EXPECT_TRUE(books(europe, "tacho_driving_time=130")) << config(europe);
    // Compared byte for byte: a profile whose game is not in front must not even save.
    EXPECT_EQ(config(america), start) << "the ATS profile counted the ETS2 drive";

    ASSERT_NE(session_.openWindow("American Truck Simulator"), nullptr) << session_.failure();
    ASSERT_TRUE(WaitUntil([&] { return config(america) != start; }, 10s));
    // From 5030 to 5050 is 20 minutes, so 120. Had this profile also counted the first drive, it
    // would show 150.
    simulator().setClock(5050);
    EXPECT_TRUE(books(america, "tacho_driving_time=120")) << config(america);
    ASSERT_TRUE(europe.end());
    ASSERT_TRUE(america.end());
    // Checked after both have ended, so the save made on closing is covered too.
    EXPECT_NE(config(europe).find("tacho_driving_time=130\r\n"), std::string::npos)
        << "the ETS2 profile counted the ATS drive: " << config(europe);
}

TEST_F(DesktopTest, EscapeHidesToTheTrayAndARightClickThereClosesWithABackup) {
    simulator().setClock(4000);
    StartBesideTheGame();
    ASSERT_TRUE(session_.activate(kMainTitle));
    ASSERT_TRUE(session_.xdotool({"key", "Escape"}));
    // With false the wait is for the window to go away.
    ASSERT_TRUE(session_.waitForWindow(kMainTitle, false)) << "the window did not hide";

    // A press on the icon released elsewhere is no click.
    std::string icon = WaitForTrayIcon();
    ASSERT_FALSE(icon.empty()) << "no icon in the tray";
    ASSERT_TRUE(session_.xdotool({"mousemove", "--window", icon, "4", "4"}));
    ASSERT_TRUE(session_.xdotool({"mousedown", "1"}));
    ASSERT_TRUE(session_.xdotool({"mousemove", "300", "300"}));
    ASSERT_TRUE(session_.xdotool({"mouseup", "1"}));
    // Leaves time for a window to appear by mistake before its absence is checked.
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(session_.windows(kMainTitle).empty()) << "a press shows the window";

    ASSERT_TRUE(session_.xdotool({"mousemove", "--window", icon, "4", "4"}));
    ASSERT_TRUE(session_.xdotool({"click", "1"}));
    ASSERT_TRUE(session_.waitForWindow(kMainTitle)) << "a left click did not show the window";
    ASSERT_TRUE(session_.activate(kMainTitle));
    ASSERT_TRUE(session_.xdotool({"key", "Escape"}));
    ASSERT_TRUE(session_.waitForWindow(kMainTitle, false)) << "the window did not hide again";

    // The icon is looked up again, because the window id from before may no longer be valid after
    // the window was shown and hidden.
    icon = WaitForTrayIcon();
    ASSERT_FALSE(icon.empty()) << "no icon in the tray";
    ASSERT_TRUE(session_.xdotool({"mousemove", "--window", icon, "4", "4"}));
    ASSERT_TRUE(session_.xdotool({"click", "3"}));
    // The program has to end without a signal from the test, so the click alone must have closed
    // it.
    ASSERT_TRUE(program_.endsByItself()) << "the right click did not close cleanly";
    ASSERT_TRUE(Exists(Path("config.cfg")));
    // The backup is made after the last save, so both files hold the same bytes.
    EXPECT_EQ(ReadFileBytes(Path("config.cfg")), ReadFileBytes(Path("config.cfg.bak")));
}

// Keys by their position on the keyboard (XKB key names) under another layout: what the hotkey
// dialog records is what the chord detection sees.
struct RecordedKeysCase {
    const char* name;
    // XKB layout name, set on the session's display before the program starts.
    const char* layout;
    std::vector<const char*> keys;  // pressed in this order, then all released
    // The codes in brackets, in the order of keys.
    const char* stored;             // hotkey_tacho
};
// gtest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const RecordedKeysCase& row, std::ostream* out) {
    *out << row.name;
}

// The codes follow the key, not the character it types: the French AE01 key types an ampersand
// unshifted but is stored as 49, the code of the digit 1. The German AD06 key types z and is
// stored as 90, the code of Z.
const RecordedKeysCase kRecordedKeysCases[] = {
    {.name = "FrenchOneAmpersand", .layout = "fr", .keys = {"AE01"}, .stored = "[49]"},
    {.name = "FrenchCtrlAndIsoKey",
     .layout = "fr",
     .keys = {"LCTL", "LSGT"},
     .stored = "[17][226]"},
    {.name = "FrenchUGrave", .layout = "fr", .keys = {"AC11"}, .stored = "[222]"},
    {.name = "GermanZ", .layout = "de", .keys = {"AD06"}, .stored = "[90]"},
    {.name = "GermanSharpS", .layout = "de", .keys = {"AE11"}, .stored = "[189]"},
    {.name = "GermanIsoKey", .layout = "de", .keys = {"LSGT"}, .stored = "[226]"},
};

// Adds the row to the desktop fixture, so each layout gets a fresh session and config file.
class RecordedKeysTest : public DesktopTest,
                         public ::testing::WithParamInterface<RecordedKeysCase> {};

TEST_P(RecordedKeysTest, RecordingAKeyThenHoldingItGivesTheReport) {
    const RecordedKeysCase& row = GetParam();
    // The layout is set before the program starts: Qt reads it once.
    ASSERT_TRUE(SetKeyboardLayout(session_.display(), row.layout));
    // This clock and the inactive game are the state that kFirstReport describes.
    simulator().setClock(2000);
    simulator().setActive(0);
    // Started without a game window, so that nothing competes for the focus while the dialog
    // records.
    program_.start();
    ASSERT_TRUE(session_.waitForWindow(kMainTitle)) << "the main window did not appear";
    ASSERT_TRUE(session_.activate(kMainTitle));
    ASSERT_TRUE(session_.clickOn(kMainTitle, kMainWindow, "SpeedButton1"));
    const std::string dialogTitle(kHotkeyDialog.caption);
    ASSERT_TRUE(session_.waitForWindow(dialogTitle)) << "the hotkey dialog did not open";
    ASSERT_TRUE(session_.activate(dialogTitle));

    Keyboard keyboard(session_.display());
    // All keys go down before the first is released, so the row is recorded as one chord.
    for (const char* key : row.keys) {
        keyboard.pressAt(key);
    }
    for (const char* key : row.keys) {
        keyboard.releaseAt(key);
    }
    ASSERT_TRUE(session_.clickOn(dialogTitle, kHotkeyDialog, "Button2"));
    // The stored line is awaited before the dialog is closed, since Escape would itself be
    // recorded in the field.
    ASSERT_TRUE(WaitForConfigLine(std::string("hotkey_tacho=") + row.stored, 10s))
        << ReadFileBytes(Path("config.cfg"));
    ASSERT_TRUE(session_.xdotool({"key", "Escape"}));
    ASSERT_TRUE(session_.waitForWindow(dialogTitle, false)) << "the dialog did not close";

    // Reports are given only while the game is in front, so its window opens once the dialog is
    // gone.
    ASSERT_NE(session_.openWindow("Euro Truck Simulator 2"), nullptr) << session_.failure();
    std::this_thread::sleep_for(1500ms);
    // Pressed by the same positions as in the recording. Detection must arrive at the same codes,
    // or no report comes.
    for (const char* key : row.keys) {
        keyboard.pressAt(key);
    }
    EXPECT_TRUE(session_.waitForGameLine(kFirstReport, 10s)) << "no report while held";
    for (const char* key : row.keys) {
        keyboard.releaseAt(key);
    }
    EXPECT_TRUE(program_.end());
}

INSTANTIATE_TEST_SUITE_P(Layouts, RecordedKeysTest, ::testing::ValuesIn(kRecordedKeysCases),
                         [](const ::testing::TestParamInfo<RecordedKeysCase>& row) {
                             // The name becomes part of the test's name, so it has to be unique
                             // and made of letters and digits.
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace drovana::testing
