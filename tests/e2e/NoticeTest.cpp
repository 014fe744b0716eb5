// The real drovana program with a game window in front and no telemetry block: after the game's
// grace of 30 s the plugin notice reaches the desktop's notification service (dunst on a private
// session bus, under a private Xvfb) once, and the log on standard error has it with a time
// stamp.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "SimWindow.h"
#include "TestSupport.h"

namespace drovana::testing {
namespace {

using namespace std::chrono_literals;

class PluginNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(x_.display().empty()) << x_.failure();
        // A bus of our own that starts no service by itself: only the dunst started here.
        WriteFileBytes(runtime_.file("bus.conf"),
                       "<busconfig><type>session</type><listen>unix:path=" + runtime_.file("bus") +
                           "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                           "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                           "</busconfig>");
        bus_.emplace(std::vector<std::string>{"/usr/bin/dbus-daemon", "--nofork", "--print-address",
                                              "--config-file=" + runtime_.file("bus.conf")});
        const std::optional<std::string> address = bus_->readLine(10s);
        ASSERT_TRUE(address && !address->empty()) << "the session bus did not start";
        address_ = *address;
        notifications_.emplace(std::vector<std::string>{"/usr/bin/dunst", "-print"}, Environment());
        ASSERT_TRUE(WaitUntil([&] { return ServiceRuns(); }, 15s)) << "dunst did not start";
    }

    std::map<std::string, std::string> Environment() const {
        return {{"DISPLAY", x_.display()},    {"XDG_RUNTIME_DIR", runtime_.path()},
                {"HOME", data_.path()},       {"DBUS_SESSION_BUS_ADDRESS", address_},
                {"SDL_AUDIODRIVER", "dummy"}, {"QT_QPA_PLATFORM", "xcb"}};
    }

    bool ServiceRuns() const {
        ChildProcess query(
            {"/usr/bin/dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
             "string:org.freedesktop.Notifications"},
            Environment());
        const bool owned = query.waitForLine("boolean true", 5s).has_value();
        query.wait(5s);
        return owned;
    }

    // Lines dunst printed for the notifications it was given, until `timeout` passes quietly.
    int CountNotices(std::string_view text, std::chrono::milliseconds timeout) {
        int count = 0;
        while (std::optional<std::string> line = notifications_->readLine(timeout)) {
            count += line->find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    // The program in the data folder; standard error is the log, read as the output.
    void StartDrovana() {
        ScopedCurrentDirectory inData(data_.path());
        drovana_.emplace(
            std::vector<std::string>{"/bin/sh", "-c", "exec \"$0\" 2>&1", DROVANA_PROGRAM},
            Environment());
    }

    void EndDrovana() {
        drovana_->signal(SIGTERM);
        EXPECT_TRUE(ExitedWithZero(drovana_->wait(10s)));
    }

    XServer x_{true};
    TempDir data_;
    TempDir runtime_;
    std::string address_;
    std::optional<ChildProcess> bus_;
    std::optional<ChildProcess> notifications_;
    std::optional<ChildProcess> drovana_;
};

TEST_F(PluginNoticeTest, AGameInFrontWithoutTelemetryGivesOneNotificationAndALogLine) {
    StartDrovana();
    std::this_thread::sleep_for(1500ms);  // a tick or two without a game in front
    std::string error;
    const auto game = sim::SimWindow::Open("Euro Truck Simulator 2", x_.display(), error);
    ASSERT_NE(game, nullptr) << error;
    game->focus();
    const auto focused = std::chrono::steady_clock::now();

    const std::optional<std::string> logged = drovana_->waitForLine("drovana-plugin install", 60s);
    ASSERT_TRUE(logged) << "no log line";
    // 60 ticks of at least 475 ms (the coarse timer's 5 %), less the first tick's wait.
    EXPECT_GE(std::chrono::steady_clock::now() - focused, 27s)
        << "the notice came before the game had time to load its plugins";
    EXPECT_TRUE(std::regex_search(
        *logged, std::regex("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d drovana: The game is in "
                            "front, but its telemetry plugin is missing")))
        << *logged;

    // The screen as the player sees it, with dunst's popup, as a test artifact.
    std::this_thread::sleep_for(1500ms);
    std::filesystem::create_directories(DROVANA_ARTIFACTS);
    ChildProcess shot({"/usr/bin/import", "-window", "root",
                       std::string(DROVANA_ARTIFACTS) + "/plugin-notice.png"},
                      Environment());
    shot.wait(20s);

    // dunst prints each notification it shows; four seconds more of ticks with the game in front
    // bring no second one.
    EXPECT_EQ(CountNotices("summary: 'Drovana records nothing'", 4s), 1);
    EndDrovana();
}

// A rescue copy left by an earlier session that could not save: the start says so where a menu
// start shows it, and leaves the copy where it is.
TEST_F(PluginNoticeTest, AWaitingRescueCopyIsANotificationAtStart) {
    const std::string folder = data_.file(".local/state/drovana");
    std::filesystem::create_directories(folder);
    const std::string copy =
        folder + "/" + std::filesystem::path(data_.path()).filename().string() + "-config.cfg";
    WriteFileBytes(copy, "tacho_driving_time=300\r\n");
    StartDrovana();
    const std::optional<std::string> logged = drovana_->waitForLine("rescue cop", 20s);
    ASSERT_TRUE(logged) << "no log line";
    EXPECT_NE(logged->find(copy), std::string::npos) << *logged;
    EXPECT_NE(logged->find("To take it back, quit Drovana and move it over " + data_.path() +
                           "/config.cfg."),
              std::string::npos)
        << *logged;
    EXPECT_EQ(CountNotices("summary: 'Drovana has a rescue copy'", 4s), 1);
    EndDrovana();
    EXPECT_EQ(ReadFileBytes(copy), "tacho_driving_time=300\r\n");
}

}  // namespace
}  // namespace drovana::testing
