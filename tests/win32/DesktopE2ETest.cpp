// drovana.exe beside the Windows simulator, under Wine on the test display: start without a
// config.cfg, a minute of driving, the periodic save, the second copy, Esc and the tray icon,
// close with and without a failed save.
#include <gtest/gtest.h>
// Before <windows.h>: the client of the page is cpp-httplib, which wants winsock2 first.
#include <httplib.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "GameSimulator.h"
#include "Win32TestSupport.h"
#include "WinSimWindow.h"
#include "app/MainWindow.h"
#include "app/WebView.h"
#include "app/win32/ControlIds.h"
#include "app/win32/FormBuilder.h"

namespace drovana::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string kMainTitle(kMainWindow.caption);
const win32::FormControls kMainControls(kMainWindow, win32::kForm1FirstControl);
// Needs kMainControls to be built already; globals of one file are initialised in the order of
// their definition, so this line must stay below it.
const int kLabel7Id = kMainControls.id("Label7");
// The tests post this message themselves in place of the shell, so it must equal the callback
// message that the program's window handles for its icon.
constexpr UINT kTrayMessage = WM_APP + 1;

// A path of the build tree as a Windows program names it: on Wine's drive for the Unix root.
std::string WinePath(const char* unixPath) {
    return std::string("Z:") + unixPath;
}

// Polls about every 50 ms and tells whether the condition came true in time. The condition is
// tested before the clock, so it runs at least once even with a timeout of zero. It runs many
// times, so it must bear repeating.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        ::Sleep(50);
    }
    return true;
}

// Carries the search terms into the EnumWindows callback and the hit back out, since the callback
// gets a single LPARAM. The window stays null when nothing matches.
struct FoundWindow {
    DWORD processId;
    std::string title;
    HWND window = nullptr;
};

// A top-level window of that process with that title (visible or not).
HWND FindProcessWindow(DWORD processId, const std::string& title) {
    FoundWindow search{processId, title};
    ::EnumWindows(
        [](HWND window, LPARAM found) -> BOOL {
            auto& wanted = *reinterpret_cast<FoundWindow*>(found);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            char text[256] = {};
            ::GetWindowTextA(window, text, sizeof(text));
            // Both must match: the two copies of the program use the same titles, and only the
            // process id tells their windows apart. Returning FALSE ends the enumeration at the
            // first hit.
            if (owner == wanted.processId && wanted.title == text) {
                wanted.window = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.window;
}

// Counts across all processes, hidden windows included, unlike FindProcessWindow, so it can show
// that a second copy left no extra main window.
int CountWindowsTitled(const std::string& title) {
    std::pair<std::string, int> count{title, 0};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& [wanted, n] = *reinterpret_cast<std::pair<std::string, int>*>(data);
            char text[256] = {};
            ::GetWindowTextA(window, text, sizeof(text));
            n += wanted == text ? 1 : 0;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count.second;
}

// Joins the texts of all child windows, one per line. The text of a message box sits in a child
// control, so this is how the tests read what a box says.
std::string ChildTexts(HWND parent) {
    std::string texts;
    ::EnumChildWindows(
        parent,
        [](HWND child, LPARAM data) -> BOOL {
            char text[512] = {};
            ::GetWindowTextA(child, text, sizeof(text));
            *reinterpret_cast<std::string*>(data) += std::string(text) + "\n";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// WM_GETTEXT itself: GetWindowText of another process's edit gives its caption, not its text.
std::string ControlText(HWND window, int id) {
    // Zeroed first, so a missing control or a call that times out gives an empty string. The time
    // limit keeps a hung program from blocking the test for good.
    char text[512] = {};
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutA(::GetDlgItem(window, id), WM_GETTEXT, sizeof(text),
                          reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &ignored);
    return text;
}

// One copy of the program in a folder of its own.
class Program {
public:
    // With a `log`, the program's standard output and error go into that file.
    explicit Program(const fs::path& folder, const fs::path& log = {}) : folder_(folder) {
        // Quoted so that a space in the build path does not split the program's name from the
        // rest.
        const std::string commandLine = "\"" + WinePath(DROVANA_PROGRAM) + "\"";
        process_ = log.empty() ? StartProcess(commandLine, folder.string())
                               : StartProcessWithOutput(fs::path(commandLine).wstring(),
                                                        folder.wstring(), log.wstring());
        processId_ = process_ ? ::GetProcessId(process_.get()) : 0;
    }
    // The destructor ends the process, so a copy of this object would end it while the other still
    // uses it.
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program() {
        // A result of -1 means still running. A failed ASSERT leaves the test early, and a program
        // left behind would make the next test's program refuse to start as a second copy. The
        // wait after the kill lets the process go before the fixture removes its folder.
        if (process_ && WaitForExit(process_, 0ms) == -1) {
            ::TerminateProcess(process_.get(), 1);
            WaitForExit(process_, 10s);
        }
    }

    // The window once it is shown (a window found earlier may still take the focus).
    HWND waitForWindow(const std::string& title, std::chrono::milliseconds timeout = 30s) {
        HWND found = nullptr;
        WaitFor(
            [&] {
                found = FindProcessWindow(processId_, title);
                return found != nullptr && ::IsWindowVisible(found);
            },
            timeout);
        return found;
    }
    long waitForExit(std::chrono::milliseconds timeout) { return WaitForExit(process_, timeout); }
    bool running() { return WaitForExit(process_, 0ms) == -1; }
    fs::path file(const char* name) const { return folder_ / name; }

private:
    fs::path folder_;
    UniqueHandle process_;
    DWORD processId_ = 0;
};

// Gives each test an empty folder per program copy and a simulator that exists before any program
// starts. The game window is opened only by the tests that call focusGame, as the others do not
// need a game in front.
class DesktopE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also skips the test body, so no test runs without a screen to show
        // windows on.
        if (::GetSystemMetrics(SM_CXSCREEN) <= 0) {
            GTEST_SKIP() << "no display";
        }
        fs::create_directories(folder_ / "first");
        fs::create_directories(folder_ / "second");
        std::string error;
        simulator_ = sim::GameSimulator::Create(sim::GameLinkNames{}, false, error);
        ASSERT_NE(simulator_, nullptr) << error;
    }
    // The game window in front, as the player would have it.
    void focusGame() {
        // Opened on the first call and kept, so a repeated call brings the same window forward
        // again.
        if (!game_) {
            std::string error;
            game_ = sim::WinSimWindow::Open("Euro Truck Simulator 2", error);
            ASSERT_NE(game_, nullptr) << error;
        }
        ASSERT_TRUE(KeepInFront(
            game_->handle(), [&] { game_->show(); }, 20s))
            << "the game window does not stay in front";
    }

    // Must stay the first member: folder_ is initialised from it, and members are destroyed in
    // reverse order, so the folder goes only after the game window and the simulator.
    TempDir temp_;
    const fs::path folder_{temp_.path()};
    std::unique_ptr<sim::GameSimulator> simulator_;
    std::unique_ptr<sim::WinSimWindow> game_;
};

TEST_F(DesktopE2ETest, MinuteOfDrivingIsBookedAndSavedOnTheSixthCountingTick) {
    Program program(folder_ / "first");
    HWND main = program.waitForWindow(kMainTitle);
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(fs::exists(program.file("config.cfg")));
    EXPECT_EQ(ControlText(main, kLabel7Id), "Current game time: ");

    // The clock counts minutes from Monday 0:00 of week 1: 600 / 60 = 10, which the label shows
    // below as Mon 10:00.
    simulator_->setClock(600);
    simulator_->setSpeedKmh(80);
    focusGame();
    // Waiting here makes sure that the program has seen minute 600 before the clock moves on; the
    // booked minute is the step from there to 601.
    ASSERT_TRUE(WaitFor([&] { return ControlText(main, kLabel7Id) != "Current game time: "; }, 10s))
        << "no tick read the telemetry";
    EXPECT_EQ(ControlText(main, kLabel7Id), "Current game time: wk 1, Mon 10:00");

    simulator_->setActive(1);
    simulator_->setClock(601);
    // The save may come no sooner than 2500 ms from here, which is five periods of 500 ms.
    const auto countingFrom = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return fs::exists(program.file("config.cfg")); }, 20s));
    // Six counting ticks take at least five timer periods.
    EXPECT_GE(std::chrono::steady_clock::now() - countingFrom, 2500ms);
    const std::string saved = ReadFileBytes(program.file("config.cfg").string());
    // The line end belongs to the search, so that a value such as 10 does not pass for 1.
    EXPECT_NE(saved.find("tacho_driving_time=1\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("tacho_week_driving_time=1\r\n"), std::string::npos) << saved;
    // The periodic save leaves no backup; the tests that close the program expect one equal to
    // config.cfg.
    EXPECT_FALSE(fs::exists(program.file("config.cfg.bak")));

    // The window as the player sees it, for a look against the layout.
    fs::create_directories(WinePath(DROVANA_ARTIFACTS));
    game_->hide();  // it would cover part of the window
    ::ShowWindow(main, SW_SHOW);
    ::SetForegroundWindow(main);
    ::Sleep(1000);
    // By Wine's X id: a search of the window tree dies on windows that vanish meanwhile, and
    // import without a window waits for a click on one.
    std::string id;
    // The assignment inside the condition keeps the id for the command below. It stays empty until
    // the window has an X counterpart, hence the polling.
    ASSERT_TRUE(WaitFor([&] { return !(id = XWindowOf(main)).empty(); }, 5s))
        << "no X window for " << kMainTitle;
    // The command runs on the Unix side, so the path goes in without the Z: drive that the Windows
    // call above needs.
    EXPECT_TRUE(RunUnixCommand("import -window " + id + " '" + DROVANA_ARTIFACTS +
                               "/win32-main-window.png'"));
}

TEST_F(DesktopE2ETest, HeldHotkeySendsTheStatusReportIntoTheGame) {
    if (!HaveXdotool()) {
        GTEST_SKIP() << "needs /usr/bin/xdotool for the key";
    }
    Program program(folder_ / "first");
    HWND main = program.waitForWindow(kMainTitle);
    ASSERT_NE(main, nullptr);
    simulator_->setClock(600);
    focusGame();
    // The key is pressed only after a tick has read the telemetry, so the report has figures to
    // show.
    ASSERT_TRUE(
        WaitFor([&] { return ControlText(main, kLabel7Id) != "Current game time: "; }, 10s));

    // F12, the default hotkey, held while the game is in front.
    ASSERT_TRUE(RunXdotool("keydown F12"));
    // The result is kept and checked only after the key is released. An ASSERT on this line would
    // leave the test with F12 still held down on the display for the tests that follow.
    const bool reported = simulator_->waitForLines(3, 15s);
    RunXdotool("keyup F12");
    ASSERT_TRUE(reported) << "no status report reached the game";
    const auto lines = simulator_->lines();
    EXPECT_EQ(lines[0].text, "") << "the report opens with an empty line";
    std::string all;
    bool restLine = false;
    for (const auto& line : lines) {
        all += line.text + "\n";
        // rfind with position 0 compares only the start of the line, so the text after the last
        // bracket is left open. The flag stays true once any line has matched.
        restLine =
            restLine ||
            line.text.rfind("Rest time: 0:00 (11:00)    Full day drive time: 0:00 (", 0) == 0;
    }
    EXPECT_TRUE(restLine) << all;
}

TEST_F(DesktopE2ETest, EditsTakeDigitsOnlySaveFollowsThemAndEscWorksFromAnEdit) {
    const int kEdit1Id = kMainControls.id("Edit1");
    const int kButton2Id = kMainControls.id("Button2");
    Program program(folder_ / "first");
    HWND main = program.waitForWindow(kMainTitle);
    ASSERT_NE(main, nullptr);
    HWND edit1 = ::GetDlgItem(main, kEdit1Id);
    ASSERT_EQ(ControlText(main, kEdit1Id), "540");
    // Save starts disabled, which gives the later check its meaning: only the edit can have
    // enabled it.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(main, kButton2Id)));

    // Keys as the window thread gets them: through the message loop to the edit.
    ::PostMessageA(edit1, WM_CHAR, 'x', 0);
    ::PostMessageA(edit1, WM_CHAR, '-', 0);
    ::PostMessageA(edit1, WM_CHAR, '7', 0);
    ::PostMessageA(edit1, WM_KEYUP, '7', 0);
    // Three characters were posted but one may enter: "540" plus the 7 makes four. Its place
    // depends on the caret, so the test looks for the 7 anywhere instead of comparing the whole
    // text.
    ASSERT_TRUE(WaitFor([&] { return ControlText(main, kEdit1Id).size() == 4; }, 10s))
        << ControlText(main, kEdit1Id);
    EXPECT_NE(ControlText(main, kEdit1Id).find('7'), std::string::npos);
    EXPECT_TRUE(WaitFor([&] { return ::IsWindowEnabled(::GetDlgItem(main, kButton2Id)); }, 5s))
        << "Save did not follow the changed edit";

    ::PostMessageA(edit1, WM_KEYDOWN, VK_ESCAPE, 0);
    // The key went to the edit and not to the main window, so this shows that Esc works while a
    // control has the focus. Posting returns before the message is handled, so the result is
    // polled.
    EXPECT_TRUE(WaitFor([&] { return ::IsWindowVisible(main) == FALSE; }, 10s))
        << "Esc in an edit did not hide the window";
}

// No plugin: the game in front and no telemetry block. After the game's grace of 30 s the notice
// is logged once, with a time stamp, however many ticks see the game in front.
TEST_F(DesktopE2ETest, GameInFrontWithoutTelemetryLogsThePluginNoticeOnce) {
    // Removes the telemetry that SetUp created. This has to come before the program starts, or it
    // would find a game with a working plugin.
    simulator_.reset();
    const fs::path log = folder_ / "drovana.log";
    Program program(folder_ / "first", log);
    ASSERT_NE(program.waitForWindow(kMainTitle), nullptr);
    focusGame();
    // Taken after focusGame, which may itself need up to 20 s. The game can have been in front for
    // a moment already, so the check below accepts 27 s in place of the full 30.
    const auto focused = std::chrono::steady_clock::now();
    // Reads the whole log anew on each call and counts the occurrences, so it serves both the wait
    // for the first notice and the check that no second one follows.
    const auto notices = [&] {
        const std::string text = ReadFileBytes(log.string());
        int count = 0;
        for (auto at = text.find("drovana-plugin install"); at != std::string::npos;
             at = text.find("drovana-plugin install", at + 1)) {
            ++count;
        }
        return count;
    };
    ASSERT_TRUE(WaitFor([&] { return notices() > 0; }, 60s)) << ReadFileBytes(log.string());
    EXPECT_GE(std::chrono::steady_clock::now() - focused, 27s) << "no grace for the game";
    // A repeat can only be ruled out by giving it time: at 500 ms per tick, 3 s hold about six
    // more ticks with the game in front.
    TitledWindow::pump(3s);
    EXPECT_EQ(notices(), 1) << ReadFileBytes(log.string());
    // The space before the program's name is part of the search: the notice must have something in
    // front of it on the line, which is the time stamp.
    EXPECT_NE(ReadFileBytes(log.string())
                  .find(" drovana: The game is in front, but its telemetry "
                        "plugin is missing"),
              std::string::npos)
        << ReadFileBytes(log.string());
    EXPECT_TRUE(program.running());
}

TEST_F(DesktopE2ETest, SecondCopyIsRefusedAndLeavesNoTrace) {
    Program first(folder_ / "first");
    ASSERT_NE(first.waitForWindow(kMainTitle), nullptr);

    // Runs in a folder of its own, so that any file it wrote would show in the check for an empty
    // folder below.
    Program second(folder_ / "second");
    HWND box = second.waitForWindow("Drovana");
    ASSERT_NE(box, nullptr) << "no message box from the second copy";
    EXPECT_NE(ChildTexts(box).find("The program is already running!"), std::string::npos)
        << ChildTexts(box);
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    // The refusal counts as a normal end, with exit code 0, once the box is answered.
    EXPECT_EQ(second.waitForExit(20s), 0);

    EXPECT_TRUE(fs::is_empty(folder_ / "second"));
    EXPECT_EQ(CountWindowsTitled(kMainTitle), 1);
    EXPECT_TRUE(first.running());
    EXPECT_FALSE(fs::exists(first.file("config.cfg")));
}

TEST_F(DesktopE2ETest, EscHidesToTheTrayLeftClickShowsRightClickCloses) {
    Program program(folder_ / "first");
    HWND main = program.waitForWindow(kMainTitle);
    ASSERT_NE(main, nullptr);

    ::PostMessageA(main, WM_KEYDOWN, VK_ESCAPE, 0);
    // The window must be hidden before the click is posted; otherwise the check that it shows
    // again would pass without the click doing anything.
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(main) == FALSE; }, 10s))
        << "Esc did not hide the window";
    // The shell reports clicks on the icon to the window as its callback message.
    ::PostMessageA(main, kTrayMessage, 1, WM_LBUTTONUP);
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(main) != FALSE; }, 10s));

    ::PostMessageA(main, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(main) == FALSE; }, 10s));
    ::PostMessageA(main, kTrayMessage, 1, WM_RBUTTONUP);
    // Closing from the icon ends the program in the ordinary way, with exit code 0 and the
    // settings written, even though the window is hidden at that time.
    EXPECT_EQ(program.waitForExit(20s), 0);
    const std::string saved = ReadFileBytes(program.file("config.cfg").string());
    EXPECT_FALSE(saved.empty());
    // A successful save on closing leaves two equal files, so the backup holds the settings just
    // written and not the ones before them.
    EXPECT_EQ(ReadFileBytes(program.file("config.cfg.bak").string()), saved);
}

TEST_F(DesktopE2ETest, CloseWithAFailedSaveShowsWhyAndKeepsRunning) {
    Program program(folder_ / "first");
    HWND main = program.waitForWindow(kMainTitle);
    ASSERT_NE(main, nullptr);
    fs::create_directory(program.file("config.cfg"));  // the save cannot replace a folder

    ::PostMessageA(main, WM_CLOSE, 0, 0);
    // The search is bound to the program's process, and the box is told from the main window by
    // its title.
    HWND box = program.waitForWindow("Drovana");
    ASSERT_NE(box, nullptr) << "the failure was not shown";
    EXPECT_NE(ChildTexts(box).find("config.cfg could not be saved"), std::string::npos)
        << ChildTexts(box);
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    ::Sleep(1500);
    // That something does not exit cannot be waited for, so the test gives it 1.5 s after OK and
    // then looks. A failed save must call off the close and leave the window in place.
    EXPECT_TRUE(program.running());
    EXPECT_TRUE(::IsWindow(main));
    EXPECT_FALSE(fs::exists(program.file("config.cfg.bak")));

    // Clears the obstacle so that the same running program can save on the second close. Remove
    // throws on a folder that is not empty, so this also shows that nothing was written inside it.
    fs::remove(program.file("config.cfg"));
    ::PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.waitForExit(20s), 0);
    const std::string saved = ReadFileBytes(program.file("config.cfg").string());
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(ReadFileBytes(program.file("config.cfg.bak").string()), saved);
}

}  // namespace
// The page served by drovana.exe under Wine, read as a browser on the network would, with the
// figures of the window's own labels.
TEST_F(DesktopE2ETest, ThePageServesTheWindowsFiguresUnderWine) {
    // The same token goes into the settings file and into the requests, so the two cannot drift
    // apart.
    constexpr const char* kToken = "00112233445566778899aabbccddeeff";
    // Written before the program starts, so that the page is switched on and the driving times are
    // in place from its first tick.
    WriteFileBytes((folder_ / "first" / "config.cfg").string(),
                   std::string("web_view=1\r\nweb_view_port=8377\r\nweb_view_token=") + kToken +
                       "\r\ntacho_driving_time=100\r\ntacho_week_driving_time=1000\r\n"
                       "tacho_newshift_time=1\r\ntacho_newweek_time=1\r\n");
    Program program(folder_ / "first");
    HWND main = program.waitForWindow(kMainTitle);
    ASSERT_NE(main, nullptr);
    simulator_->setClock(5000);
    simulator_->setSpeedKmh(70);
    simulator_->setActive(1);
    focusGame();
    simulator_->setClock(5001);
    ASSERT_TRUE(WaitFor(
        [&] {
            // The settings start at 100 driven minutes and the clock step from 5000 to 5001 adds
            // one: 101 minutes are 1:41.
            return ControlText(main, kMainControls.id("Label11")).find("1:41") != std::string::npos;
        },
        20s))
        << ControlText(main, kMainControls.id("Label11"));

    httplib::Client client("127.0.0.1", 8377);
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(5, 0);
    const auto refused = client.Get("/status.json");
    ASSERT_TRUE(refused);
    // A request without the token must be turned away; the same address with the token answers 200
    // further down.
    EXPECT_EQ(refused->status, 403);
    const auto page = client.Get(std::string("/?token=") + kToken);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("Connection to Drovana lost"), std::string::npos);
    nlohmann::json figures;
    // Labels and page are read at different moments and a tick may fall between them, so the test
    // repeats until one answer agrees with all four labels.
    ASSERT_TRUE(WaitFor(
        [&] {
            const auto answer = client.Get(std::string("/status.json?token=") + kToken);
            if (!answer || answer->status != 200) {
                return false;
            }
            // With exceptions switched off, a broken body gives a discarded value, which the
            // is_object test below turns into another try.
            figures = nlohmann::json::parse(answer->body, nullptr, false);
            // The order matters: entry i of status_lines is compared with the i-th label here.
            const int ids[] = {kMainControls.id("Label10"), kMainControls.id("Label11"),
                               kMainControls.id("Label12"), kMainControls.id("Label13")};
            for (std::size_t i = 0; i < 4; ++i) {
                if (!figures.is_object() ||
                    figures["status_lines"][i] != ControlText(main, ids[i])) {
                    return false;
                }
            }
            return true;
        },
        10s))
        << figures.dump();
    // The page sends the time without the words that the label puts before it, so they are added
    // for the comparison.
    EXPECT_EQ("Current game time: " + figures["game_time"].get<std::string>(),
              ControlText(main, kLabel7Id));
    EXPECT_EQ(figures["day"]["text"], "1:41");
}

}  // namespace drovana::testing
