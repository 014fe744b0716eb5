// The real drovana program beside the simulator, under a private Xvfb with openbox and a tray.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "GameSimulator.h"
#include "IntegrationSupport.h"
#include "SimWindow.h"
#include "TrayProbe.h"
#include "app/MainWindow.h"
#include "platform/fake/WavBytes.h"

namespace drovana::testing {
namespace {

using namespace std::chrono_literals;

const std::string kMainTitle(kMainWindow.caption);

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(x_.display().empty()) << x_.failure();
        tray_.emplace(
            std::vector<std::string>{"/usr/bin/trayer", "--edge", "bottom", "--align", "right",
                                     "--widthtype", "pixel", "--width", "200", "--heighttype",
                                     "pixel", "--height", "32", "--SetDockType", "true"},
            Environment());
        ASSERT_TRUE(WaitUntil([&] { return TrayIsReady(x_.display()); }, 10s))
            << "the tray did not start";

        std::string error;
        simulator_ = sim::GameSimulator::Create(sim::GameLinkNames{}, true, error);
        ASSERT_NE(simulator_, nullptr) << error;
    }

    void TearDown() override {
        if (drovana_) {
            drovana_->signal(SIGKILL);
        }
        game_.reset();
    }

    std::map<std::string, std::string> Environment() const {
        return {{"DISPLAY", x_.display()},
                {"XDG_RUNTIME_DIR", runtime_.path()},
                {"HOME", data_.path()},
                {"SDL_AUDIODRIVER", "dummy"},
                {"QT_QPA_PLATFORM", "xcb"}};
    }

    std::string Path(std::string_view name) const { return data_.file(name); }

    // `changes` are set over Environment() (an empty value unsets the variable).
    std::unique_ptr<ChildProcess> StartDrovana(
        const std::map<std::string, std::string>& changes = {}) {
        ScopedCurrentDirectory inData(data_.path());
        auto environment = Environment();
        for (const auto& [name, value] : changes) {
            environment[name] = value;
        }
        return std::make_unique<ChildProcess>(std::vector<std::string>{DROVANA_PROGRAM},
                                              environment);
    }

    // Window ids whose title is exactly `title`, visible ones only.
    std::vector<std::string> FindWindows(const std::string& title) {
        ChildProcess search(
            {"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"},
            Environment());
        std::vector<std::string> ids;
        while (auto line = search.readLine(5s)) {
            ids.push_back(*line);
        }
        search.wait(5s);
        return ids;
    }

    bool WaitForWindow(const std::string& title, bool visible = true) {
        return WaitUntil([&] { return FindWindows(title).empty() != visible; }, 15s);
    }

    void Xdotool(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "/usr/bin/xdotool");
        ChildProcess tool(std::move(arguments), Environment());
        const auto status = tool.wait(10s);
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }

    void StartBesideTheGame() {
        drovana_ = StartDrovana();
        ASSERT_TRUE(WaitForWindow(kMainTitle)) << "the main window did not appear";
        std::string error;
        game_ = sim::SimWindow::Open("Euro Truck Simulator 2", x_.display(), error);
        ASSERT_NE(game_, nullptr) << error;
        game_->focus();
    }

    bool WaitForLine(std::string_view text, std::chrono::milliseconds timeout) {
        return WaitUntil(
            [&] {
                for (const auto& line : simulator_->lines()) {
                    if (line.text == text) {
                        return true;
                    }
                }
                return false;
            },
            timeout);
    }

    bool WaitForConfigLine(std::string_view line, std::chrono::milliseconds timeout) {
        return WaitUntil(
            [&] {
                return ReadFile(Path("config.cfg")).find(std::string(line) + "\r\n") !=
                       std::string::npos;
            },
            timeout);
    }

    // The main window alone, as a test artifact.
    void SaveScreenshot(const std::string& name) {
        const auto windows = FindWindows(kMainTitle);
        ASSERT_FALSE(windows.empty());
        std::filesystem::create_directories(DROVANA_ARTIFACTS);
        ChildProcess shot({"/usr/bin/import", "-window", windows.front(),
                           std::string(DROVANA_ARTIFACTS) + "/" + name},
                          Environment());
        shot.wait(20s);
    }

    XServer x_{true};
    TempDir data_;
    TempDir runtime_;
    std::optional<ChildProcess> tray_;
    std::unique_ptr<sim::GameSimulator> simulator_;
    std::unique_ptr<sim::SimWindow> game_;
    std::unique_ptr<ChildProcess> drovana_;
};

TEST_F(DesktopTest, FirstStartWritesNothingUntilTheSixthCountingTickThenTheDefaults) {
    simulator_->setClock(1000);
    simulator_->setActive(0);
    StartBesideTheGame();
    std::this_thread::sleep_for(3500ms);
    EXPECT_FALSE(Exists(Path("config.cfg")));

    simulator_->setActive(1);
    ASSERT_TRUE(WaitUntil([&] { return Exists(Path("config.cfg")); }, 10s));
    const std::string config = ReadFile(Path("config.cfg"));
    for (const char* line : {"max_driving_time=540", "max_week_driving_time=3360",
                             "sleeping_time=660", "hotkey_tacho=[123]", "tacho_newweek_time=1000",
                             "use_newshift_time=0", "use_speed_warning=1"}) {
        EXPECT_NE(config.find(std::string(line) + "\r\n"), std::string::npos) << line;
    }
}

TEST_F(DesktopTest, DrivingIsBookedAndTheAlertAndResetLinesReachTheGame) {
    WriteFileBytes(Path("config.cfg"),
                   "tacho_driving_time=479\r\ntacho_week_driving_time=1000\r\n"
                   "tacho_twoweek_driving_time=2000\r\ntacho_newshift_time=1\r\n");
    WriteFileBytes(Path("sound_tacho_60.wav"), fake::SilentWav(100));
    simulator_->setClock(5000);
    simulator_->setSpeedKmh(80.0);
    simulator_->setActive(1);
    StartBesideTheGame();
    ASSERT_TRUE(WaitForConfigLine("tacho_newweek_time=4000", 10s));

    simulator_->setClock(5001);
    EXPECT_TRUE(WaitForLine("ATTENTION! Allowed driving time: 1:00 (Full day DT)", 10s));
    EXPECT_TRUE(WaitForConfigLine("tacho_driving_time=480", 10s));

    simulator_->setSpeedKmh(0.0);
    std::this_thread::sleep_for(1s);
    simulator_->setClock(5001 + 700);
    EXPECT_TRUE(WaitForLine("Reset of Full day drive time!", 10s));
    EXPECT_TRUE(WaitForConfigLine("tacho_driving_time=0", 10s));

    const auto mainWindow = FindWindows(kMainTitle);
    ASSERT_FALSE(mainWindow.empty());
    Xdotool({"windowactivate", "--sync", mainWindow.front()});
    std::this_thread::sleep_for(1s);
    SaveScreenshot("main-window.png");

    // A signal closes like the close box: save, then the backup.
    drovana_->signal(SIGTERM);
    const auto status = drovana_->wait(15s);
    ASSERT_TRUE(status && WIFEXITED(*status));
    EXPECT_EQ(ReadFile(Path("config.cfg")), ReadFile(Path("config.cfg.bak")));
    drovana_.reset();
}

TEST_F(DesktopTest, HotkeyReportsOnlyWhileTheGameWindowHasTheFocus) {
    simulator_->setClock(2000);
    simulator_->setActive(0);
    StartBesideTheGame();
    std::this_thread::sleep_for(1500ms);

    Xdotool({"keydown", "F12"});
    const bool reported = WaitForLine(
        "Rest time: 0:00 (11:00)    Full day drive time: 0:00 "
        "(0:00/9:00) [0:00]       \"1:00 ()\"",
        10s);
    Xdotool({"keyup", "F12"});
    EXPECT_TRUE(reported) << [&] {
        std::string all;
        for (const auto& line : simulator_->lines())
            all += "[" + line.text + "]\n";
        return all;
    }();

    const auto mainWindow = FindWindows(kMainTitle);
    ASSERT_FALSE(mainWindow.empty());
    Xdotool({"windowactivate", "--sync", mainWindow.front()});
    std::this_thread::sleep_for(1500ms);
    const std::size_t before = simulator_->lines().size();
    Xdotool({"keydown", "F12"});
    std::this_thread::sleep_for(2500ms);
    Xdotool({"keyup", "F12"});
    EXPECT_EQ(simulator_->lines().size(), before);
}

TEST_F(DesktopTest, SecondCopyIsRefusedAndTheFirstGoesOn) {
    simulator_->setClock(3000);
    simulator_->setActive(1);
    StartBesideTheGame();
    ASSERT_TRUE(WaitUntil([&] { return Exists(Path("config.cfg")); }, 10s));

    // The guard must not depend on the environment: here the runtime folder is unset.
    auto second = StartDrovana({{"XDG_RUNTIME_DIR", ""}});
    ASSERT_TRUE(WaitForWindow("Drovana")) << "no message box";
    const auto box = FindWindows("Drovana");
    ASSERT_FALSE(box.empty());
    Xdotool({"windowactivate", "--sync", box.front()});
    Xdotool({"key", "--clearmodifiers", "Return"});
    const auto status = second->wait(10s);
    ASSERT_TRUE(status.has_value()) << "the second copy did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    second.reset();

    EXPECT_EQ(::kill(drovana_->pid(), 0), 0) << "the first copy was disturbed";
    EXPECT_FALSE(FindWindows(kMainTitle).empty());
    EXPECT_FALSE(Exists(Path("config.cfg.bak")));
}

TEST_F(DesktopTest, EscapeHidesToTheTrayAndARightClickThereClosesWithABackup) {
    simulator_->setClock(4000);
    StartBesideTheGame();
    const auto mainWindow = FindWindows(kMainTitle);
    ASSERT_FALSE(mainWindow.empty());
    Xdotool({"windowactivate", "--sync", mainWindow.front()});
    Xdotool({"key", "Escape"});
    ASSERT_TRUE(WaitForWindow(kMainTitle, false)) << "the window did not hide";

    // The icon docks in the tray as a small window of the program's class.
    std::string icon;
    ASSERT_TRUE(WaitUntil(
        [&] {
            icon = TrayIconWindow(x_.display(), "Drovana");
            return !icon.empty();
        },
        10s));
    Xdotool({"mousemove", "--window", icon, "4", "4"});
    Xdotool({"click", "3"});
    const auto status = drovana_->wait(15s);
    ASSERT_TRUE(status.has_value()) << "the program did not close";
    drovana_.reset();
    ASSERT_TRUE(Exists(Path("config.cfg")));
    EXPECT_EQ(ReadFile(Path("config.cfg")), ReadFile(Path("config.cfg.bak")));
}

}  // namespace
}  // namespace drovana::testing
