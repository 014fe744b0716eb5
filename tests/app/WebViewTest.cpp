/*
 * Checks the web view, which shows the tachograph's figures on a page reached through a link
 * holding a secret token. Most cases run a whole Tachograph on a fake platform and a fake web
 * server: a config text goes in, the program starts, ticks move it on, and the test then asks the
 * server as a browser would and compares the answer with the window's own lines and with the saved
 * config. The remaining cases call the JSON writer, the request check and the QR encoder directly,
 * without a program around them.
 */
#include "app/WebView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/QrModules.h"
#include "app/Tachograph.h"
#include "platform/fake/FakePlatform.h"
#include "platform/fake/FakeWebServer.h"
#include "tacho/TimeFormat.h"

namespace drovana {
namespace {

using fake::KmhToPluginMs;
using Json = nlohmann::json;

// The token the fake's random numbers make: the bytes 0, 1, 2 ... 15.
constexpr const char* kFirstToken = "000102030405060708090a0b0c0d0e0f";
// Has the form of a token the program makes, 32 lower-case hex digits, so loading keeps it. It
// differs from kFirstToken, so a test can tell a kept token from a newly made one.
constexpr const char* kConfigToken = "00112233445566778899aabbccddeeff";

// Each test gets its own fakes, and nothing runs until it calls Start. Faults such as failStart or
// noRandom can therefore be set on the fakes before the program first uses them.
class WebViewTest : public ::testing::Test {
protected:
    // The order matters: the config text and the web server must be in place before FormCreate,
    // because a config with web_view=1 makes the server start during that call. The ASSERT inside
    // leaves only this helper, so a failed start is reported but the calling test still runs on.
    void Start(std::optional<std::string> config = std::nullopt) {
        if (config) {
            fake.files.put("config.cfg", *config);
        }
        tacho = std::make_unique<Tachograph>(fake.ports());
        tacho->AttachWebServer(server);
        ASSERT_EQ(tacho->FormCreate(), Tachograph::StartResult::Started);
        fake.showGameWindow();
        fake.installPlugin();
    }
    // Gives the config file as it stands now, or an empty text when there is none. A search for a
    // line that should have been saved then fails as an ordinary expectation instead of following
    // a null pointer.
    std::string Config() const {
        const std::string* text = fake.files.find("config.cfg");
        return text == nullptr ? std::string() : *text;
    }
    // Uses the token the program holds at this moment, so it also works after the token was made
    // or replaced. It returns a value, which rules out ASSERT here: after a status other than 200
    // the parse still runs, and it throws on a body that is not JSON.
    Json Figures() const {
        const WebAnswer answer =
            server.ask("/status.json?token=" + tacho->settings().web_view_token);
        EXPECT_EQ(answer.status, 200);
        return Json::parse(answer.body);
    }

    // tacho is declared last and so destroyed first, while the platform and the server it was
    // given still exist. Keep this order when adding members.
    fake::FakePlatform fake;
    fake::FakeWebServer server;
    std::unique_ptr<Tachograph> tacho;
};

TEST_F(WebViewTest, OffByDefaultNothingStartsAndConfigKeepsItsLines) {
    Start("max_driving_time=600\r\n");
    tacho->Timer2Timer();
    ASSERT_TRUE(tacho->FormClose().ok);
    EXPECT_EQ(server.starts, 0);
    EXPECT_FALSE(tacho->webViewServing());
    EXPECT_EQ(tacho->webViewLink(), "");
    // One search covers all three settings, since web_view_port and web_view_token begin with the
    // same letters.
    EXPECT_EQ(Config().find("web_view"), std::string::npos) << Config();
}

TEST_F(WebViewTest, TurningOnMakesATokenFromTheSystemsRandomNumbersAndKeepsTheChoice) {
    Start();
    ASSERT_TRUE(tacho->SwitchWebView(true)) << tacho->webViewProblem();
    EXPECT_EQ(server.starts, 1);
    // No port stands in the config here, so this is the default one.
    EXPECT_EQ(server.listeningPort, 8377);
    EXPECT_EQ(tacho->settings().web_view_token, kFirstToken);
    EXPECT_EQ(tacho->webViewLink(), std::string("http://192.168.1.20:8377/?token=") + kFirstToken);
    EXPECT_NE(Config().find("web_view=1\r\n"), std::string::npos) << Config();
    // The line end is part of the search, so the saved token must stop after its 32 digits.
    EXPECT_NE(Config().find(std::string("web_view_token=") + kFirstToken + "\r\n"),
              std::string::npos);
    EXPECT_NE(Config().find("web_view_port=8377\r\n"), std::string::npos);

    ASSERT_TRUE(tacho->SwitchWebView(false));
    EXPECT_FALSE(tacho->webViewServing());
    // Even a request without a token gets 503 here and not 403: with the view off, no token is
    // looked at.
    EXPECT_EQ(server.ask("/").status, 503);
    // Once the player has made a choice, off is written out as 0. That differs from a view never
    // touched, which leaves no web_view line at all.
    EXPECT_NE(Config().find("web_view=0\r\n"), std::string::npos) << Config();
    // Turned on again, the same link works: the token stays until the player renews it.
    ASSERT_TRUE(tacho->SwitchWebView(true));
    EXPECT_EQ(tacho->settings().web_view_token, kFirstToken);
}

TEST_F(WebViewTest, OnInConfigServesFromTheStartOnItsPort) {
    Start(std::string("web_view=1\r\nweb_view_port=9123\r\nweb_view_token=") + kConfigToken +
          "\r\n");
    // No SwitchWebView call comes before this: the setting alone started the server, and exactly
    // once.
    EXPECT_EQ(server.starts, 1);
    EXPECT_EQ(server.listeningPort, 9123);
    EXPECT_EQ(server.ask(std::string("/?token=") + kConfigToken).status, 200);
}

// A token typed into the config by hand is not accepted as a password. It is not 32 hex digits, so
// loading puts a random one in its place, and the typed one is refused like any wrong token.
TEST_F(WebViewTest, ATokenNotOfTheProgramsFormIsReplaced) {
    Start("web_view=1\r\nweb_view_token=secret\r\n");
    EXPECT_EQ(tacho->settings().web_view_token, kFirstToken);
    EXPECT_EQ(server.ask("/?token=secret").status, 403);
    EXPECT_EQ(server.ask(std::string("/?token=") + kFirstToken).status, 200);
}

// The new token must hold for the running server at once, with no restart, and must reach the
// config without waiting for the program to close. It equals kFirstToken because the config's
// token was well formed, so the renewal is the first to draw random numbers.
TEST_F(WebViewTest, ANewTokenLocksOutEveryOldLink) {
    Start(std::string("web_view=1\r\nweb_view_token=") + kConfigToken + "\r\n");
    tacho->RenewWebToken();
    EXPECT_EQ(server.ask(std::string("/status.json?token=") + kConfigToken).status, 403);
    EXPECT_EQ(server.ask(std::string("/status.json?token=") + kFirstToken).status, 200);
    EXPECT_NE(Config().find(std::string("web_view_token=") + kFirstToken), std::string::npos);
}

// The message joins the port tried with the server's own reason and names the setting to change. A
// failed start also leaves no link behind that the player might hand on.
TEST_F(WebViewTest, APortThatCannotBeOpenedIsSaidAndNothingServes) {
    server.failStart = "address in use";
    Start();
    EXPECT_FALSE(tacho->SwitchWebView(true));
    EXPECT_EQ(tacho->webViewProblem(),
              "Port 8377 could not be opened (address in use); choose another with web_view_port "
              "in config.cfg.");
    EXPECT_EQ(tacho->webViewLink(), "");
    EXPECT_EQ(tacho->problem(), tacho->webViewProblem());  // the main window's note too
}

// notReady stands for a server that cannot work on any port. It is asked before a start is tried,
// so starts stays 0, and its text is shown unchanged, without the advice to choose another port.
TEST_F(WebViewTest, AServerThatCannotRunIsSaidWithoutBlamingThePort) {
    server.notReady = "drovana-web.dll, the page's server, is missing: reinstall Drovana.";
    Start();
    EXPECT_FALSE(tacho->SwitchWebView(true));
    EXPECT_EQ(server.starts, 0);
    EXPECT_EQ(tacho->webViewProblem(), server.notReady);
    EXPECT_EQ(tacho->problem(), tacho->webViewProblem());
}

// The token is made before the port is opened. Without random numbers the switch therefore fails
// early: no weaker token is made up and the server is never started.
TEST_F(WebViewTest, WithoutRandomNumbersNoLinkIsMade) {
    server.noRandom = true;
    Start();
    EXPECT_FALSE(tacho->SwitchWebView(true));
    EXPECT_EQ(server.starts, 0);
    EXPECT_EQ(tacho->settings().web_view_token, "");
    EXPECT_EQ(tacho->webViewProblem(), kWebViewNoRandom);
}

TEST_F(WebViewTest, FiguresAreThoseOfTheWindowAfterEachTick) {
    Start(std::string("web_view=1\r\nweb_view_token=") + kConfigToken +
          "\r\ntacho_driving_time=90.9\r\ntacho_twoweek_driving_time=91.5\r\n"
          "ext_driving_hours_per_week=**\r\n");
    // The plugin reports speeds in its own unit, so the km/h values are converted on the way in.
    // The page must give them back as the whole numbers 95 and 80.
    fake.setTelemetry(
        {.flag = 1, .clock = 3630, .speed = KmhToPluginMs(95.0F), .limit = KmhToPluginMs(80.0F)});
    // Both ticks read the same game clock, so no game time passes between them and the driving
    // times from the config still stand when they are compared below.
    tacho->Timer2Timer();
    tacho->Timer2Timer();
    Json figures = Figures();
    const StatusLines& lines = tacho->statusLines();
    // With the break off there are four lines, in the window's order. They are compared with the
    // core's own texts, so the page cannot drift from the window in wording or rounding.
    EXPECT_EQ(figures["status_lines"],
              Json::array({lines.label10, lines.label11, lines.label12, lines.label13}));
    EXPECT_EQ("Current game time: " + figures["game_time"].get<std::string>(), tacho->label7());
    // The day's time is cut to whole minutes: 90.9 becomes 90, shown as 1:30, where rounding would
    // give 1:31.
    EXPECT_EQ(figures["day"]["text"], "1:30");
    EXPECT_EQ(figures["day"]["limit_text"], "9:00");
    // 91.5 lies halfway between 91 and 92 and goes to the even 92, shown as 1:32.
    EXPECT_EQ(figures["two_weeks"]["text"], "1:32");  // halves to the even minute, as Label13
    EXPECT_EQ(figures["extension_marks"], "**");
    // The limit of 9:00 is 540 minutes, and 540 - 90.9 = 449.1, cut to 449, is 7:29.
    EXPECT_EQ(figures["allowed_text"], "7:29");
    EXPECT_EQ(figures["limit_reason"], tacho->allowed().limit_reason);
    EXPECT_EQ(figures["speed_kmh"], 95);
    EXPECT_EQ(figures["speed_limit_kmh"], 80);
    EXPECT_TRUE(figures["speeding"]);
    EXPECT_FALSE(figures["telemetry_missing"]);

    fake.removeTelemetry();
    tacho->Timer2Timer();
    // figures is a parsed copy of one answer, so the page has to be asked again to see what the
    // tick changed.
    figures = Figures();
    EXPECT_TRUE(figures["telemetry_missing"]);
    EXPECT_EQ(figures["telemetry_note"], "Telemetry is not working!");
}

// Takes Start and Figures from the fixture and adds a bool parameter: whether use_break_time is
// on.
class WebViewBreakTest : public WebViewTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WebViewBreakTest, TheBreakLineReachesThePageOnlyWhileTheBreakIsOn) {
    const bool on = GetParam();
    Start(std::string("web_view=1\r\nweb_view_token=") + kConfigToken +
          "\r\ntacho_break_driving_time=75.5\r\nuse_break_time=" + (on ? "1" : "0") + "\r\n");
    fake.setTelemetry({.flag = 1, .clock = 3630, .speed = 0.0F, .limit = 0.0F});
    tacho->Timer2Timer();
    const Json figures = Figures();
    const StatusLines& lines = tacho->statusLines();
    if (!on) {
        // figures is const, and reading a const Json by a key needs that key to be there. The
        // program must therefore send break as null when it is off, not leave it out.
        EXPECT_TRUE(figures["break"].is_null());
        EXPECT_EQ(figures["status_lines"],
                  Json::array({lines.label10, lines.label11, lines.label12, lines.label13}));
        return;
    }
    // Cut to whole minutes like the day's time: 75.5 becomes 75, shown as 1:15.
    EXPECT_EQ(figures["break"]["text"], "1:15");
    EXPECT_EQ(figures["break"]["limit_text"],
              FormatMinutes(tacho->settings().max_break_driving_time));
    // The break's line comes fifth, after the four that are sent in either case.
    EXPECT_EQ(figures["status_lines"], Json::array({lines.label10, lines.label11, lines.label12,
                                                    lines.label13, lines.label15}));
}

INSTANTIATE_TEST_SUITE_P(OffAndOn, WebViewBreakTest, ::testing::Bool());

TEST_F(WebViewTest, TheSaveFailureNoteReachesThePage) {
    Start(std::string("web_view=1\r\nweb_view_token=") + kConfigToken + "\r\n");
    // Set only after Start, so that the program starts normally and just the later saves fail. The
    // six ticks give it time to try one.
    fake.files.failWrites = true;
    fake.setTelemetry({.flag = 1, .clock = 100, .speed = 0.0F, .limit = 0.0F});
    for (int tick = 0; tick < 6; ++tick) {
        tacho->Timer2Timer();
    }
    // Makes sure a save has really failed before the page's note is compared with the program's.
    ASSERT_NE(tacho->problem(), "");
    EXPECT_EQ(Figures()["problem"], tacho->problem());
}

// Feeds the JSON writer numbers that JSON cannot express and texts with awkward bytes. The result
// must parse, with the numbers brought into range and the texts still readable.
TEST(WebStatusJsonTest, OutsideValuesStayValidJson) {
    TachoSettings settings;
    TachoAccounts accounts;
    accounts.tacho_pause_time = std::nan("");
    AllowedTime allowed;
    // Far beyond an int. It must come out as the largest one, 2147483647, since converting such a
    // double directly is undefined in C++.
    allowed.allowed_minutes = 1e300;
    allowed.limit_reason = "\"quoted\" \\ </script>";
    TelemetrySnapshot snapshot;
    snapshot.speed_kmh = std::nanf("");
    snapshot.speed_limit_kmh = -INFINITY;
    WebFigures figures;
    figures.gameTime = "wk 1, Mon 08:00";
    // Already UTF-8, so it must pass through without being converted a second time. The line break
    // has to be escaped, as JSON allows no raw one inside a string.
    figures.problem = "Saving failed: config.cfg: \xC3\xA9t\xC3\xA9\nnext";
    figures.lines.label10 = "a\x01";
    // A lone Latin-1 byte, which is not valid UTF-8. The writer turns it into the two bytes C3 A9,
    // while the valid three-byte character in label12 stays as it is.
    figures.lines.label11 = "caf\xE9";
    figures.lines.label12 = "\xE2\x82\xAC";
    TakeAccountFigures(settings, accounts, allowed, snapshot, TachoRuntime{}, figures);
    const std::string text = WebStatusJson(figures);
    // The raw text must not hold the closing tag, because inside an HTML script element it would
    // end the script. The parsed value below still has it, so it is escaped and not removed.
    EXPECT_EQ(text.find("</script>"), std::string::npos);
    const Json json = Json::parse(text);  // throws on anything that is not JSON
    EXPECT_EQ(json["speed_kmh"], 0);
    EXPECT_EQ(json["speed_limit_kmh"], 0);
    EXPECT_EQ(json["rest"]["minutes"], 0);
    EXPECT_EQ(json["allowed_minutes"], 2147483647);
    EXPECT_EQ(json["limit_reason"], "\"quoted\" \\ </script>");
    EXPECT_EQ(json["status_lines"], Json::array({"a\x01", "caf\xC3\xA9", "\xE2\x82\xAC", ""}));
    EXPECT_EQ(json["problem"], "Saving failed: config.cfg: \xC3\xA9t\xC3\xA9\nnext");
}

// The defaults describe an ordinary GET sent to the machine's own address, so a row names only
// what it changes.
struct RequestCase {
    const char* name;
    const char* target;
    int status;
    const char* method = "GET";
    const char* host = "192.168.1.20:8377";
    const char* bodyHas = "";
};

// "T" stands for the player's token.
const RequestCase kRequestCases[] = {
    {.name = "PageWithToken", .target = "/?token=T", .status = 200, .bodyHas = "<!DOCTYPE html>"},
    {.name = "PageByName", .target = "/index.html?token=T", .status = 200},
    {.name = "Figures", .target = "/status.json?token=T", .status = 200, .bodyHas = "\"x\":1"},
    {.name = "FiguresTokenAfterAnother", .target = "/status.json?x=1&token=T", .status = 200},
    {.name = "Head", .target = "/?token=T", .status = 200, .method = "HEAD"},
    {.name = "NoToken", .target = "/", .status = 403, .bodyHas = "Forbidden"},
    {.name = "NoTokenFigures", .target = "/status.json", .status = 403},
    {.name = "EmptyToken", .target = "/?token=", .status = 403},
    {.name = "BareTokenName", .target = "/?token", .status = 403},
    {.name = "WrongToken", .target = "/?token=00112233445566778899aabbccddeefe", .status = 403},
    {.name = "TokenCutShort", .target = "/?token=00112233445566778899aabbccddeef", .status = 403},
    {.name = "TokenWithMore", .target = "/?token=T0", .status = 403},
    {.name = "TokenUpperCase", .target = "/?token=00112233445566778899AABBCCDDEEFF", .status = 403},
    {.name = "TokenUnderAnotherName", .target = "/?tok=T", .status = 403},
    {.name = "TokenInThePath", .target = "/T", .status = 403},
    {.name = "Post", .target = "/?token=T", .status = 405, .method = "POST"},
    {.name = "Put", .target = "/status.json?token=T", .status = 405, .method = "PUT"},
    {.name = "Delete", .target = "/?token=T", .status = 405, .method = "DELETE"},
    {.name = "Options", .target = "/?token=T", .status = 405, .method = "OPTIONS"},
    {.name = "PostWithoutToken", .target = "/", .status = 405, .method = "POST"},
    {.name = "ConfigFile", .target = "/config.cfg?token=T", .status = 404},
    {.name = "DotDot", .target = "/../config.cfg?token=T", .status = 404},
    {.name = "EncodedDotDot", .target = "/%2e%2e/config.cfg?token=T", .status = 404},
    {.name = "AbsolutePath", .target = "/etc/passwd?token=T", .status = 404},
    {.name = "WindowsPath", .target = "/C:%5Cdrovana%5Cconfig.cfg?token=T", .status = 404},
    {.name = "ForeignHost", .target = "/?token=T", .status = 403, .host = "evil.example"},
    {.name = "ForeignHostWithPort",
     .target = "/?token=T",
     .status = 403,
     .host = "evil.example:8377"},
    {.name = "ForeignHostStartingWithOurName",
     .target = "/?token=T",
     .status = 403,
     .host = "gamingpc.evil.example"},
    {.name = "NoHost", .target = "/?token=T", .status = 403, .host = ""},
    {.name = "HostWithBadPort", .target = "/?token=T", .status = 403, .host = "192.168.1.20:x"},
    {.name = "HostNotAnAddress", .target = "/?token=T", .status = 403, .host = "300.1.1.1"},
    {.name = "MachineName", .target = "/?token=T", .status = 200, .host = "GamingPC:8377"},
    {.name = "MachineNameLocal", .target = "/?token=T", .status = 200, .host = "gamingpc.local"},
    {.name = "Localhost", .target = "/?token=T", .status = 200, .host = "localhost:8377"},
    {.name = "Ipv4Loopback", .target = "/?token=T", .status = 200, .host = "127.0.0.1"},
    {.name = "Ipv6Loopback", .target = "/?token=T", .status = 200, .host = "[::1]:8377"},
    {.name = "Ipv6NotClosed", .target = "/?token=T", .status = 403, .host = "[::1:8377"},
};

// Each row is a test of its own, so one failing request does not hide the others.
class RequestTable : public ::testing::TestWithParam<RequestCase> {};

// The rows also fix the order of the checks. The method comes first: a POST without a token gets
// 405, not 403. Token and host come before the path: /status.json without a token gets 403, and
// only a request with a valid token learns by a 404 that a path does not exist.
TEST_P(RequestTable, AnswersOnlyThePlayersOwnLink) {
    const RequestCase& c = GetParam();
    std::string target = c.target;
    // The 6 is the length of "token=", so just the T is replaced: /?token=T0 becomes the full
    // token followed by a 0. Targets without "token=T", such as /T, are sent as written.
    if (const auto at = target.find("token=T"); at != std::string::npos) {
        target.replace(at + 6, 1, kConfigToken);
    }
    // The machine's name is given in lower case and without port or domain. The rows GamingPC:8377
    // and gamingpc.local must match it all the same, but gamingpc.evil.example must not.
    const WebAccess access{kConfigToken, {"gamingpc"}};
    const WebAnswer answer = AnswerWebRequest({c.method, target, c.host}, access, "{\"x\":1}");
    EXPECT_EQ(answer.status, c.status);
    EXPECT_NE(answer.body.find(c.bodyHas), std::string::npos) << answer.body;
    // The body is the same for a wrong token and a foreign host, so the answer does not tell which
    // check refused it.
    if (c.status == 403) {
        EXPECT_EQ(answer.body, "Forbidden\n");  // nothing else
    }
    bool noStore = false;
    for (const auto& [header, value] : answer.headers) {
        // Without this header a browser keeps scripts of other sites from reading the answer.
        EXPECT_NE(header, "Access-Control-Allow-Origin");
        noStore = noStore || (header == "Cache-Control" && value == "no-store");
    }
    // Refusals need it as well as pages, so that a browser keeps no copy of either.
    EXPECT_TRUE(noStore);
}

// The name field becomes part of the test's name, so it must be unique and made of letters and
// digits only; GoogleTest rejects other names.
INSTANTIATE_TEST_SUITE_P(WebView, RequestTable, ::testing::ValuesIn(kRequestCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(QrModulesTest, ALinkGivesACodeWithItsThreeFinderPatterns) {
    const QrModules code =
        EncodeQr(std::string("http://192.168.100.200:65535/?token=") + kConfigToken);
    // 21 modules a side is the smallest QR code there is.
    ASSERT_GE(code.size, 21);
    ASSERT_EQ(code.dark.size(), static_cast<std::size_t>(code.size * code.size));
    // A finder pattern is 7 modules wide, so the right and lower ones begin at size - 7. In a code
    // of 21 modules that is 14, and the pattern covers 14 to 20.
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{code.size - 7, 0}, std::pair{0, code.size - 7}}) {
        // Two opposite corners of the dark outer ring and the centre of the dark core must be set,
        // and the light ring between them, one module in, must not.
        EXPECT_TRUE(code.at(x, y) && code.at(x + 6, y + 6) && code.at(x + 3, y + 3));
        EXPECT_FALSE(code.at(x + 1, y + 1));
    }
    // Lower-case letters need byte mode, in which the largest QR code holds fewer than 3000
    // characters. A text that does not fit gives a code of size 0 and no exception.
    EXPECT_EQ(EncodeQr(std::string(5000, 'x')).size, 0);
}

}  // namespace
}  // namespace drovana
