// The page for a second screen as a player uses it: turned on from the main window, opened in a
// real browser at a phone's and a tablet's size while the drive goes on, and Drovana lost.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "DesktopSession.h"
#include "HeadlessBrowser.h"
#include "TestSupport.h"
#include "app/MainWindow.h"
#include "app/WebViewWindow.h"
#include "tacho/TimeFormat.h"

namespace drovana::testing {
namespace {

using namespace std::chrono_literals;

// Windows are found by the captions in the program's own window descriptions, so a changed caption
// needs no change here.
const std::string kMainTitle(kMainWindow.caption);
const std::string kWebViewTitle(kWebViewWindow.caption);

// The socket inodes of a process's open descriptors.
std::set<std::string> SocketInodes(pid_t pid) {
    std::set<std::string> inodes;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // A descriptor may close between the listing and this read; it is then passed over instead
        // of throwing.
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.rfind("socket:[", 0) == 0) {
            // Cuts the 8 characters of "socket:[" and the closing bracket: "socket:[12345]" has 14
            // characters, and 14 - 9 leaves the 5 of "12345".
            inodes.insert(target.substr(8, target.size() - 9));
        }
    }
    return inodes;
}

// The inodes of the listening TCP sockets of /proc/net/tcp and tcp6 (state 0A).
std::set<std::string> ListeningInodes() {
    std::set<std::string> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream file(table);
        std::string line;
        std::getline(file, line);  // the heading
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            // The inode is the tenth column; the ones before it are read only to get past them.
            // Send and receive queue are one field joined by a colon, as are timer and its expiry.
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
                timeout >> inode;
            if (state == "0A") {
                inodes.insert(inode);
            }
        }
    }
    return inodes;
}

// The value of a whole "key=value" line. The line start before the key and the "=" after it keep
// "web_view" from matching "web_view_token" or "web_view_port". A line without its CR LF does not
// match, and a missing key gives the same empty string as an empty value. The key goes into the
// pattern as it is, so it must hold no regex characters.
std::string ConfigValue(const std::string& config, const std::string& key) {
    std::smatch found;
    if (std::regex_search(config, found, std::regex("(^|\n)" + key + "=([^\r\n]*)\r\n"))) {
        return found[2];
    }
    return {};
}

class WebPageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(session_.failure(), ""); }

    std::string Path(std::string_view name) const { return program_.file(name); }
    // Reads the file anew at each call, so a WaitUntil condition sees what the program has written
    // since.
    std::string Config() const { return ReadFileBytes(Path("config.cfg")); }

    // The program starts here, so a test that needs its own config.cfg or simulator state sets
    // them before this call. The assertions end only this helper, not the test that called it.
    void StartBesideTheGame() {
        program_.start();
        ASSERT_TRUE(session_.waitForWindow(kMainTitle)) << "the main window did not appear";
        ASSERT_NE(session_.openWindow("Euro Truck Simulator 2"), nullptr) << session_.failure();
    }

    // Takes the first window with the title. The picture is an artifact to look at: the exit of
    // the tool is awaited but not checked.
    void SaveWindowShot(const std::string& title, const std::string& name) {
        const auto windows = session_.windows(title);
        ASSERT_FALSE(windows.empty());
        ChildProcess shot({"/usr/bin/import", "-window", windows.front(),
                           std::string(DROVANA_ARTIFACTS) + "/" + name},
                          Environment{{"DISPLAY", session_.display()}});
        shot.wait(20s);
    }

    // The text at this moment, without waiting. A missing element makes the script throw,
    // evaluate() give null and this return an empty string.
    static std::string Text(HeadlessBrowser& browser, const char* id) {
        const auto value =
            browser.evaluate(std::string("document.getElementById('") + id + "').textContent");
        return value.is_string() ? value.get<std::string>() : std::string();
    }

    // The text stands between single quotes in the script, so it must hold no quote or backslash.
    // The comparison gives a real boolean, which waitUntil() needs.
    static bool WaitForText(HeadlessBrowser& browser, const char* id, const std::string& text) {
        return browser.waitUntil(
            std::string("document.getElementById('") + id + "').textContent === '" + text + "'",
            10s);
    }

    sim::GameSimulator& simulator() { return session_.simulator(); }

    DesktopSession session_{{.windowManager = true, .tray = false}};
    // A reference into session_, which therefore has to be declared, and so built, before it.
    ProgramRun& program_ = session_.program();
};

TEST_F(WebPageTest, OffByDefaultTheProgramHasNoListeningSocket) {
    StartBesideTheGame();
    std::this_thread::sleep_for(2s);  // a few ticks
    // Taken after the ticks, so that a socket opened shortly after the start is seen as well.
    const std::set<std::string> own = SocketInodes(program_.process()->pid());
    for (const std::string& listening : ListeningInodes()) {
        EXPECT_EQ(own.count(listening), 0U) << "the program listens on socket " << listening;
    }
}

TEST_F(WebPageTest, TurnedOnInTheWindowThePageFollowsTheDriveAndShowsDrovanaLost) {
    std::filesystem::create_directories(DROVANA_ARTIFACTS);
    // Written before the start. The counts are minutes and come back on the page as hours: 100 as
    // 1:40, 1000 as 16:40 and 2000 as 33:20.
    WriteFileBytes(Path("config.cfg"),
                   "tacho_driving_time=100\r\ntacho_week_driving_time=1000\r\n"
                   "tacho_twoweek_driving_time=2000\r\ntacho_newshift_time=1\r\n"
                   "tacho_newweek_time=1\r\n");
    simulator().setClock(5000);
    // 95 km/h under a limit of 80, for the speeding mark checked below.
    simulator().setSpeedKmh(95.0);
    simulator().setLimitKmh(80.0);
    simulator().setActive(0);
    StartBesideTheGame();

    // One click opens the second screen's window, one more turns the page on.
    ASSERT_TRUE(session_.activate(kMainTitle));
    ASSERT_TRUE(session_.clickOn(kMainTitle, kMainWindow, "SpeedButton4"));
    ASSERT_TRUE(session_.waitForWindow(kWebViewTitle));
    ASSERT_TRUE(session_.clickOn(kWebViewTitle, kWebViewWindow, "CheckBox1"));
    // The click takes effect in the program's own time; the token and port are read only once the
    // file shows the page turned on.
    ASSERT_TRUE(WaitUntil([&] { return ConfigValue(Config(), "web_view") == "1"; }, 10s))
        << Config();
    const std::string token = ConfigValue(Config(), "web_view_token");
    ASSERT_EQ(token.size(), 32U) << Config();
    EXPECT_EQ(ConfigValue(Config(), "web_view_port"), "8377");
    std::this_thread::sleep_for(1s);  // the QR code painted
    SaveWindowShot(kWebViewTitle, "web-view-window.png");
    ASSERT_NE(session_.openWindow("Euro Truck Simulator 2"), nullptr) << session_.failure();

    // The token from config.cfg goes into the address; both browsers open this same link.
    const std::string link = "http://127.0.0.1:8377/?token=" + token;
    HeadlessBrowser phone(390, 844, true);
    ASSERT_EQ(phone.failure(), "");
    ASSERT_TRUE(phone.open(link));
    // This wait lets the page load and fill in. The plain Text() reads after it do not wait and
    // rely on it.
    ASSERT_TRUE(WaitForText(phone, "day", "1:40")) << Text(phone, "day");
    EXPECT_EQ(Text(phone, "day_limit"), "of 9:00");
    EXPECT_EQ(Text(phone, "week"), "16:40");
    EXPECT_EQ(Text(phone, "two_weeks"), "33:20");
    EXPECT_EQ(Text(phone, "rest_limit"), "of 11:00");
    EXPECT_TRUE(
        phone.waitUntil("document.getElementById('speed').classList.contains('speeding')", 10s))
        << "no speeding mark at 95 km/h under 80";
    EXPECT_EQ(Text(phone, "limit"), "80 km/h");

    // Minutes of driving: each booked minute reaches the page as config.cfg holds it.
    simulator().setActive(1);
    simulator().setSpeedKmh(70.0);
    // The clock moves on only after the minute before is in config.cfg, so the program meets
    // single steps and not one jump. Minute 5001 must be booked as 101 and shown as 1:41, minute
    // 5003 as 103 and 1:43.
    for (std::uint32_t minute = 5001; minute <= 5003; ++minute) {
        simulator().setClock(minute);
        const std::string booked = std::to_string(100 + (minute - 5000));
        // Without the booking the later minutes would mean nothing, so this one ends the test; a
        // page that lags behind is only noted.
        ASSERT_TRUE(
            WaitUntil([&] { return ConfigValue(Config(), "tacho_driving_time") == booked; }, 15s))
            << Config();
        EXPECT_TRUE(WaitForText(phone, "day", FormatMinutes(std::stoi(booked))))
            << Text(phone, "day") << " for " << booked;
    }
    // At 70 km/h under the limit of 80 the mark has to go again.
    EXPECT_TRUE(
        phone.waitUntil("!document.getElementById('speed').classList.contains('speeding')", 10s));
    EXPECT_EQ(Text(phone, "reason"), "Full day DT");
    // The day's limit of 9:00 is 540 minutes; less the 103 driven, 437 are left, or 7:17.
    EXPECT_EQ(Text(phone, "allowed"), FormatMinutes(540 - 103));
    EXPECT_EQ(Text(phone, "gametime"), FormatGameTime(5003));
    ASSERT_TRUE(phone.screenshot(std::string(DROVANA_ARTIFACTS) + "/web-phone.png"));

    // The phone's browser stays open, so two pages are served at once; the second shows the 103
    // minutes from its first load.
    HeadlessBrowser tablet(1180, 820, false);
    ASSERT_EQ(tablet.failure(), "");
    ASSERT_TRUE(tablet.open(link));
    EXPECT_TRUE(WaitForText(tablet, "day", "1:43"));
    ASSERT_TRUE(tablet.screenshot(std::string(DROVANA_ARTIFACTS) + "/web-tablet.png"));

    // Drovana gone: the page says so, and comes back by itself with the program.
    ASSERT_TRUE(program_.end());
    // The phone's page is not opened again from here on: it has to notice the loss, and later the
    // return, by its own script.
    EXPECT_TRUE(phone.waitUntil("document.body.classList.contains('lost')", 15s))
        << "the lost connection is not shown";
    ASSERT_TRUE(phone.screenshot(std::string(DROVANA_ARTIFACTS) + "/web-phone-lost.png"));
    // Starts on the config.cfg the first run left behind, and the open page still has the old
    // link, so port and token have to be the same after a restart.
    program_.start();
    ASSERT_TRUE(session_.waitForWindow(kMainTitle));
    EXPECT_TRUE(phone.waitUntil("!document.body.classList.contains('lost')", 20s))
        << "the page did not come back";
    EXPECT_EQ(Text(phone, "day"), "1:43");
}

}  // namespace
}  // namespace drovana::testing
