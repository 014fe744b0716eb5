/*
 * Drives a whole Tachograph on fake ports, tick by tick, and checks what it says, plays, books and
 * saves. A test sets the window, telemetry, keys or file faults in the fake, runs Timer2Timer and
 * compares the logged calls with the labels and accounts. The first counting tick just sets the
 * clock; later ones book the minutes since the remembered one, so most tests tick twice before
 * they look at an account. Later tests cover the ways to end: a normal close, a close by the user
 * with questions, and a forced end, with rescue copies when config.cfg cannot be written.
 */
#include "app/Tachograph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/fake/FakePlatform.h"

namespace drovana {
namespace {

using fake::GameLineCalls;
using fake::KmhToPluginMs;
using Calls = std::vector<std::string>;

// The wait falls between opening and mapping the block, and the block is unmapped before it is
// closed. Tests compare this order exactly.
const Calls kReadTelemetry = {"open-block SCSTelemetryExample r", "sleep 120",
                              "map SCSTelemetryExample 98", "unmap SCSTelemetryExample",
                              "close-block SCSTelemetryExample"};

Calls Join(std::initializer_list<Calls> parts) {
    Calls all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Ends each line with CRLF, the line ending that the saved file is also checked for.
std::string ConfigText(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

class TachographTest : public ::testing::Test {
protected:
    // The config has to be in the fake files before FormCreate loads them. A test may call this
    // repeatedly: the Tachograph is new each time, but the fake keeps its files, so without an
    // argument an earlier config.cfg stays in use.
    void Start(std::optional<std::string> config = std::nullopt) {
        if (config) {
            fake.files.put("config.cfg", *config);
        }
        tacho = std::make_unique<Tachograph>(fake.ports());
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(tacho->FormCreate(), Tachograph::StartResult::Started);
        fake.showGameWindow();
        fake.installPlugin();
    }

    // A limit of 0 gives no speed warning, so tests that leave it out can drive at any speed they
    // use without extra sounds.
    void Telemetry(std::uint32_t minute, double kmh, double limitKmh = 0.0,
                   std::uint8_t active = 1) {
        fake.setTelemetry({.flag = active,
                           .clock = minute,
                           .speed = KmhToPluginMs(kmh),
                           .limit = KmhToPluginMs(limitKmh)});
    }

    Calls Tick() {
        // The records are emptied first, so the calls returned, and the lines and sounds left in
        // the fake, belong to this tick alone.
        fake.log.calls.clear();
        fake.gameLines.clear();
        fake.sound.played.clear();
        tacho->Timer2Timer();
        return fake.log.calls;
    }

    Calls TickAt(std::uint32_t minute, double kmh, std::uint8_t active = 1) {
        Telemetry(minute, kmh, 0.0, active);
        return Tick();
    }

    bool Wrote(const Calls& calls, const std::string& name) const {
        // Exactly one write counts; a file written twice in a tick would fail the check too.
        return std::count(calls.begin(), calls.end(), "write " + name) == 1;
    }

    fake::FakePlatform fake;
    std::unique_ptr<Tachograph> tacho;
};

// The speed check comes before the accounting: its warning plays before the alert's line.
TEST_F(TachographTest, SpeedingMinuteOfDrivingWarnsThenSendsTheLineThenPlaysTheAlertOnce) {
    fake.files.put("sound_tacho_60.wav", "RIFF");
    Start(ConfigText({"tacho_driving_time=479", "tacho_week_driving_time=1000",
                      "tacho_twoweek_driving_time=2000", "tacho_newshift_time=1"}));
    // Sets the clock to 5000 and books nothing. The next tick books one minute, 479 becomes 480,
    // and 540 - 480 leaves the 60 minutes that have an alert sound.
    TickAt(5000, 80.0);

    Telemetry(5001, 80.0, 70.0);
    const Calls calls = Tick();

    // The whole order is fixed here: window, telemetry, speed warning, alert line, alert sound,
    // and the hotkey poll last. The sound file is looked up before the line is sent.
    const Calls expected = Join({
        {"foreground"},
        kReadTelemetry,
        {"play speed_warning.wav 0", "exists sound_tacho_60.wav"},
        GameLineCalls("ATTENTION! Allowed driving time: 1:00 (Full day DT)"),
        {"play sound_tacho_60.wav 0", "key 123"},
    });
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(tacho->accounts().tacho_driving_time, 480.0);
    EXPECT_EQ(tacho->allowed().limit_reason, "Full day DT");
    EXPECT_EQ(tacho->saveCounter(), 2);
    EXPECT_EQ(tacho->runtime().prev_game_minutes, 5001U);

    // The same minute again books nothing, so the 60-minute alert must not repeat although 60
    // minutes are still left.
    TickAt(5001, 80.0);
    EXPECT_TRUE(fake.gameLines.empty());
    EXPECT_TRUE(fake.sound.played.empty());
}

TEST_F(TachographTest, InactiveTicksFollowTheClockWarnAndReportButBookAndSaveNothing) {
    Start();
    Telemetry(1000, 0.0, 80.0);
    Tick();
    const TachoAccounts before = tacho->accounts();
    const int counterBefore = tacho->saveCounter();

    // Flag 0 makes the tick inactive, but 95 km/h over a limit of 80 still warns.
    Telemetry(1001, 95.0, 80.0, 0);
    Tick();
    EXPECT_EQ(fake.sound.played, std::vector<std::string>{"speed_warning.wav 0"});

    // Holding key 123, the hotkey when the config names none, asks for the report. It has five
    // lines here, and four in the test that sets use_newweek_time=0.
    fake.keys.down.insert(123);
    Telemetry(1030, 95.0, 80.0, 0);
    Tick();
    // 1030 minutes are 17 hours and 10 minutes into the first Monday.
    EXPECT_EQ(tacho->label7(), "Current game time: wk 1, Mon 17:10");
    EXPECT_EQ(fake.gameLines.size(), 5U);
    fake.keys.down.clear();

    EXPECT_EQ(tacho->accounts().tacho_pause_time, before.tacho_pause_time);
    EXPECT_EQ(tacho->saveCounter(), counterBefore);
    EXPECT_EQ(fake.files.writeCount, 0);

    // The 30 inactive minutes are never booked: the next counting tick books one minute.
    TickAt(1031, 0.0);
    // Inactive ticks moved the remembered minute to 1030, so 1031 adds 1 and not 31.
    EXPECT_EQ(tacho->accounts().tacho_pause_time, before.tacho_pause_time + 1.0);
}

TEST_F(TachographTest, WithoutAGameWindowOnlyTheStatusLinesChange) {
    Start(ConfigText({"tacho_pause_time=45.7"}));
    // One tick with the game in front and no block makes the warning visible, so the next check
    // can tell whether a background tick leaves it alone.
    fake.removeTelemetry();
    Tick();
    ASSERT_TRUE(tacho->label14Visible());

    fake.foreground.title = "Drovana for ETS2/ATS";
    Telemetry(3000, 50.0);
    // The window title is looked at first, and a title that is no game ends the tick before the
    // telemetry is opened.
    EXPECT_EQ(Tick(), Calls{"foreground"});
    EXPECT_TRUE(tacho->label14Visible());
    EXPECT_EQ(tacho->label7(), "Current game time: ");
    // The fraction of 45.7 is cut off, not rounded.
    EXPECT_EQ(tacho->statusLines().label10, "Rest time: 0:45 (11:00)");

    // Minutes that pass in the background are booked by the next counting tick.
    fake.showGameWindow();
    // Unlike an inactive tick, a background tick leaves the remembered minute at 3000. The tick at
    // 3030 with the game back in front therefore books all 30 minutes.
    TickAt(3000, 0.0);
    fake.foreground.title.clear();
    TickAt(3030, 0.0);
    fake.showGameWindow();
    TickAt(3030, 0.0);
    EXPECT_DOUBLE_EQ(tacho->accounts().tacho_pause_time, 45.7 + 30.0);
}

// Two profiles run at once: each books only its own game's drive.
TEST_F(TachographTest, AProfileCountsOnlyItsOwnGamesWindows) {
    Start();
    tacho->setGame(Game::Ats);
    for (const char* other : {"Euro Truck Simulator 2", "Euro Truck Simulator 2 Multiplayer"}) {
        fake.showGameWindow(other);
        // A window of the other game is treated like no game at all: the tick stops at the title,
        // so the clock label stays empty.
        EXPECT_EQ(TickAt(3630, 80.0), Calls{"foreground"}) << other;
    }
    EXPECT_EQ(tacho->label7(), "Current game time: ");
    fake.showGameWindow("American Truck Simulator Multiplayer");
    TickAt(3630, 80.0);
    // 3630 is two days of 1440 minutes plus 750, which is Wednesday 12:30.
    EXPECT_EQ(tacho->label7(), "Current game time: wk 1, Wed 12:30");
}

TEST_F(TachographTest, MissingBlockShowsTheWarningAndKeepsTheLastGameTime) {
    Start();
    fake.removeTelemetry();
    // The 120 ms wait happens even when the block could not be opened.
    EXPECT_EQ(Tick(),
              (Calls{"foreground", "open-block SCSTelemetryExample r absent", "sleep 120"}));
    EXPECT_TRUE(tacho->label14Visible());
    EXPECT_EQ(tacho->label7(), "Current game time: ");

    TickAt(3630, 0.0);
    EXPECT_FALSE(tacho->label14Visible());
    EXPECT_EQ(tacho->label7(), "Current game time: wk 1, Wed 12:30");

    fake.removeTelemetry();
    Tick();
    EXPECT_TRUE(tacho->label14Visible());
    // Losing the block brings the warning back but does not blank a time that was once read.
    EXPECT_EQ(tacho->label7(), "Current game time: wk 1, Wed 12:30");
}

enum class Front { NoGame, GameWithoutBlock, GameWithBlock };

struct NoticeRow {
    const char* name;
    std::vector<Front> ticks;
    // Positions count from zero: a notice on the sixtieth tick of a run that starts at once is at
    // 59, or kGrace - 1.
    std::vector<std::size_t> noticedAt;  // the ticks after which the plugin notice comes
};

// Runs of ticks: each front the given number of times, in order.
std::vector<Front> Ticks(std::initializer_list<std::pair<Front, int>> runs) {
    std::vector<Front> ticks;
    for (const auto& [front, count] : runs) {
        ticks.insert(ticks.end(), static_cast<std::size_t>(count), front);
    }
    return ticks;
}

constexpr int kGrace = Tachograph::kPluginGraceTicks;

// A game may show its window before it loads its plugins: the notice waits for 30 s of ticks
// with a game in front and no block.
TEST(TachographNotices, PluginNoticeComesOncePerRunAfterTheGraceWhileNoBlockWasEverRead) {
    static_assert(kGrace == 60, "30 s of 500 ms ticks");
    // In the third row 59 game ticks fill positions 0 to 58 and ten ticks without a game fill 59
    // to 68, so the sixtieth game tick is at 69, or kGrace + 9. The second row reaches the grace
    // twice but is told once. In the last row one block read at the start is enough to keep the
    // notice away for the rest of the run.
    const NoticeRow rows[] = {
        {.name = "no game in front", .ticks = Ticks({{Front::NoGame, 100}}), .noticedAt = {}},
        {.name = "game without block, again and again",
         .ticks = Ticks({{Front::NoGame, 1},
                         {Front::GameWithoutBlock, kGrace},
                         {Front::NoGame, 1},
                         {Front::GameWithoutBlock, kGrace}}),
         .noticedAt = {kGrace}},
        {.name = "the grace counts the ticks with a game in front only",
         .ticks = Ticks({{Front::GameWithoutBlock, kGrace - 1},
                         {Front::NoGame, 10},
                         {Front::GameWithoutBlock, 1}}),
         .noticedAt = {kGrace + 9}},
        {.name = "the block appears within the grace",
         .ticks = Ticks({{Front::GameWithoutBlock, kGrace - 1},
                         {Front::GameWithBlock, 1},
                         {Front::GameWithoutBlock, kGrace}}),
         .noticedAt = {}},
        {.name = "the block appears after the grace",
         .ticks = Ticks({{Front::GameWithoutBlock, kGrace},
                         {Front::GameWithBlock, 1},
                         {Front::GameWithoutBlock, 1}}),
         .noticedAt = {kGrace - 1}},
        {.name = "the block was there before the game went",
         .ticks = Ticks({{Front::GameWithBlock, 1}, {Front::GameWithoutBlock, kGrace}}),
         .noticedAt = {}},
    };
    for (const NoticeRow& row : rows) {
        // The grace count and the memory of a block belong to one run of the program, so each row
        // gets its own platform and Tachograph.
        fake::FakePlatform fake;
        Tachograph tacho(fake.ports());
        ASSERT_EQ(tacho.FormCreate(), Tachograph::StartResult::Started);
        std::vector<std::size_t> noticedAt;
        for (std::size_t tick = 0; tick < row.ticks.size(); ++tick) {
            fake.showGameWindow(row.ticks[tick] == Front::NoGame ? "Terminal"
                                                                 : "Euro Truck Simulator 2");
            if (row.ticks[tick] == Front::GameWithBlock) {
                fake.setTelemetry({.flag = 1, .clock = 100, .speed = 0.0F, .limit = 0.0F});
            } else {
                fake.removeTelemetry();
            }
            tacho.Timer2Timer();
            // Notices are taken after each tick, which ties a notice to the tick that raised it.
            for (const Notice& notice : tacho.TakeNotices()) {
                EXPECT_EQ(notice.kind, Notice::Kind::PluginMissing) << row.name;
                EXPECT_NE(notice.text.find("drovana-plugin install"), std::string::npos);
                noticedAt.push_back(tick);
            }
        }
        EXPECT_EQ(noticedAt, row.noticedAt) << row.name;
    }
}

TEST_F(TachographTest, EveryFailedSaveIsANotice) {
    Start();
    fake.files.failWrites = true;
    // Saves fall on the 6th and 12th tick and both fail; the failed close adds the third notice.
    for (int tick = 0; tick < 12; ++tick) {
        TickAt(100, 0.0);
    }
    EXPECT_FALSE(tacho->FormClose().ok);
    const std::vector<Notice> notices = tacho->TakeNotices();
    ASSERT_EQ(notices.size(), 3U);
    for (const Notice& notice : notices) {
        EXPECT_EQ(notice.kind, Notice::Kind::SaveFailed);
        // Searching backwards from position 0 can match just at the start, which makes this a
        // prefix test.
        EXPECT_EQ(notice.text.rfind("Saving config.cfg failed: ", 0), 0U) << notice.text;
    }
    // Taking the notices empties the list, so none is handed out twice.
    EXPECT_TRUE(tacho->TakeNotices().empty());
}

TEST_F(TachographTest, SavesOnEverySixthCountingTickAndInactiveTicksDoNotCount) {
    Start();
    std::vector<int> savedOn;
    // The minute stays at 100 throughout: the save count goes by ticks, not by game time.
    for (int tick = 1; tick <= 18; ++tick) {
        if (Wrote(TickAt(100, 0.0), "config.cfg")) {
            savedOn.push_back(tick);
        }
    }
    EXPECT_EQ(savedOn, (std::vector<int>{6, 12, 18}));

    // Four counting ticks, three inactive ones, then two more counting ticks make six. If inactive
    // ticks counted, the write would come on the second of them.
    for (int tick = 1; tick <= 4; ++tick) {
        EXPECT_FALSE(Wrote(TickAt(100, 0.0), "config.cfg"));
    }
    for (int tick = 1; tick <= 3; ++tick) {
        EXPECT_FALSE(Wrote(TickAt(100, 0.0, 0), "config.cfg"));
    }
    EXPECT_FALSE(Wrote(TickAt(100, 0.0), "config.cfg"));
    EXPECT_TRUE(Wrote(TickAt(100, 0.0), "config.cfg"));
}

TEST_F(TachographTest, BigClockJumpResetsTheWeekBeforeTheDay) {
    Start(ConfigText({"tacho_driving_time=400", "tacho_week_driving_time=2500",
                      "tacho_twoweek_driving_time=4000"}));
    TickAt(10000, 0.0);
    // A rest of 3000 minutes passes both the 2700 of the weekly rest and the 660 of the daily one,
    // so a single tick makes both resets.
    const Calls calls = TickAt(13000, 0.0);

    Calls announcements;
    // Keeps the lines and sounds and drops the calls of sending and polling, since just the order
    // of the announcements matters here.
    std::copy_if(
        calls.begin(), calls.end(), std::back_inserter(announcements),
        [](const std::string& c) { return c.starts_with("line") || c.starts_with("play"); });
    EXPECT_EQ(announcements,
              (Calls{"line Reset of One week drive time!", "play sound_reset.wav 0",
                     "line Reset of Full day drive time!", "play sound_reset.wav 0"}));
    // The two-week account falls from 4000 to the 2500 of the week that has just ended; the week
    // itself starts again at 0.
    EXPECT_EQ(tacho->accounts().tacho_twoweek_driving_time, 2500.0);
    EXPECT_EQ(tacho->accounts().tacho_week_driving_time, 0.0);
    EXPECT_EQ(tacho->accounts().tacho_driving_time, 0.0);
}

TEST_F(TachographTest, SwitchedOnBreakCountsDownTheAlertsAndShowsItsLine) {
    fake.files.put("sound_tacho_60.wav", "RIFF");
    // After one booked minute the break has 270 - 210 = 60 minutes left and the full day 540 - 210
    // = 330. The smaller remainder gives the reason and the alert.
    Start(
        ConfigText({"use_break_time=1", "tacho_break_driving_time=209", "tacho_driving_time=209"}));
    EXPECT_TRUE(tacho->statusLines().label15Visible);
    EXPECT_EQ(tacho->statusLines().label15, "Break drive time: 3:29 (4:30)");
    TickAt(1000, 50.0);
    TickAt(1001, 50.0);
    EXPECT_EQ(tacho->allowed().limit_reason, "Break");
    EXPECT_EQ(fake.gameLines,
              std::vector<std::string>{"ATTENTION! Allowed driving time: 1:00 (Break)"});
    EXPECT_EQ(fake.sound.played, std::vector<std::string>{"sound_tacho_60.wav 0"});
    TickAt(1002, 50.0);
    // The account has reached 211 by now, yet the line says 3:30, which is 210. Status lines show
    // what was booked before the current tick.
    EXPECT_EQ(tacho->statusLines().label15, "Break drive time: 3:30 (4:30)");
}

TEST_F(TachographTest, SwitchedOffBreakIsNeitherShownNorCompeting) {
    // One more minute fills the break account to 270, which would leave nothing if the break
    // competed. It is switched off here, so the full day with 330 minutes left is the limit, while
    // the break account still goes on counting.
    Start(ConfigText({"tacho_break_driving_time=269", "tacho_driving_time=209"}));
    TickAt(1000, 50.0);
    TickAt(1001, 50.0);
    EXPECT_FALSE(tacho->statusLines().label15Visible);
    EXPECT_EQ(tacho->allowed().limit_reason, "Full day DT");
    EXPECT_EQ(tacho->accounts().tacho_break_driving_time, 270.0);
}

TEST_F(TachographTest, HeldChordSendsOneReportAfterAnother) {
    Start(ConfigText({"hotkey_tacho=[17][123]", "use_newweek_time=0"}));
    fake.keys.down = {17, 123};
    // Two ticks with the keys held give two full reports, even with flag 0: the chord is not
    // required to be released in between.
    for (int tick = 0; tick < 2; ++tick) {
        const Calls calls = TickAt(200, 0.0, 0);
        EXPECT_EQ(fake.gameLines.size(), 4U);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "play sound_info.wav 1"), 1);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "key 17"), 1);
    }
    // One key of the chord is not enough.
    fake.keys.down = {123};
    TickAt(200, 0.0, 0);
    EXPECT_TRUE(fake.gameLines.empty());
}

TEST_F(TachographTest, ErrorInsideAStepStillRemembersTheGameMinute) {
    // One more minute of rest makes 660, the full daily rest, and sets off the reset whose sound
    // is made to fail.
    Start(ConfigText({"tacho_driving_time=300", "tacho_pause_time=659"}));
    TickAt(7000, 0.0);
    fake.sound.throwOn = "sound_reset.wav";

    TickAt(7001, 0.0);
    // The line goes out before the sound, so it is sent although the sound throws. The minute must
    // be remembered all the same, or the next tick would book it again.
    EXPECT_EQ(fake.gameLines, std::vector<std::string>{"Reset of Full day drive time!"});
    EXPECT_EQ(tacho->runtime().prev_game_minutes, 7001U);
    EXPECT_NE(tacho->problem().find("sound_reset.wav"), std::string::npos);

    fake.sound.throwOn.clear();
    TickAt(7001, 0.0);
    EXPECT_EQ(tacho->accounts().tacho_pause_time, 660.0);  // the minute is not booked twice
    // An error inside a tick is shown until a tick passes without one.
    EXPECT_EQ(tacho->problem(), "");
}

TEST_F(TachographTest, FirstStartWithoutFileUsesDefaultsAndWritesNothing) {
    Start();
    EXPECT_EQ(tacho->settings().max_driving_time, 540);
    EXPECT_EQ(tacho->panel().editText(1), "540");
    EXPECT_EQ(tacho->panel().editText(5), "2700");
    EXPECT_FALSE(tacho->panel().button2Enabled());
    // No tick has run yet, so this is the starting value with an empty reason, not a computed
    // remainder of 540.
    EXPECT_EQ(tacho->allowed().allowed_minutes, 60.0);
    EXPECT_EQ(tacho->allowed().limit_reason, "");
    EXPECT_EQ(tacho->statusLines().label13, "Two weeks drive time: 0:00 (90:00)");
    EXPECT_EQ(fake.files.writeCount, 0);
}

// The USA limits of a new American Truck Simulator profile; a config.cfg keeps its own. One
// that cannot be read is moved aside, so the file that replaces it is a first start's.
TEST(TachographFirstStart, TakesTheChosenLimitsUnlessAConfigFileIsRead) {
    struct Row {
        const char* name;
        bool withFile;
        bool unreadable;
        std::int32_t maxDriving;
        std::int32_t sleepingWeek;
    };
    // The readable file names just the driving time. Its missing weekly rest is 2700 and not the
    // 2040 of the chosen USA limits, so those limits do not fill gaps in a file that was read.
    const Row rows[] = {
        {.name = "NoFile",
         .withFile = false,
         .unreadable = false,
         .maxDriving = 840,
         .sleepingWeek = 2040},
        {.name = "ReadableFile",
         .withFile = true,
         .unreadable = false,
         .maxDriving = 500,
         .sleepingWeek = 2700},
        {.name = "UnreadableFile",
         .withFile = true,
         .unreadable = true,
         .maxDriving = 840,
         .sleepingWeek = 2040},
    };
    for (const Row& row : rows) {
        fake::FakePlatform fake;
        if (row.withFile) {
            fake.files.put("config.cfg", "max_driving_time=500\r\n");
        }
        if (row.unreadable) {
            fake.files.unreadable.insert("config.cfg");
        }
        Tachograph tacho(fake.ports());
        // Has to come before FormCreate, which decides whether the file or these limits apply.
        tacho.setFirstStartLimits(kUsaLimits);
        ASSERT_EQ(tacho.FormCreate(), Tachograph::StartResult::Started);
        EXPECT_EQ(tacho.settings().max_driving_time, row.maxDriving) << row.name;
        EXPECT_EQ(tacho.settings().sleeping_week_time, row.sleepingWeek) << row.name;
        EXPECT_EQ(tacho.panel().editText(1), std::to_string(row.maxDriving)) << row.name;
        ASSERT_TRUE(tacho.FormClose().ok) << row.name;
        // The limits in use must also reach the saved file, or the next start would read other
        // ones.
        EXPECT_NE(fake.files.find("config.cfg")
                      ->find("max_driving_time=" + std::to_string(row.maxDriving) + "\r\n"),
                  std::string::npos)
            << row.name;
    }
}

TEST_F(TachographTest, CloseSavesThenWritesAnIdenticalBackup) {
    Start(ConfigText({"foo=bar", "tacho_driving_time=12.5"}));
    fake.log.calls.clear();
    ASSERT_TRUE(tacho->FormClose().ok);
    // The backup follows the save, so a save that fails cannot replace an older good backup.
    EXPECT_EQ(fake.log.with("write"), (Calls{"write config.cfg", "write config.cfg.bak"}));
    ASSERT_NE(fake.files.find("config.cfg.bak"), nullptr);
    EXPECT_EQ(*fake.files.find("config.cfg.bak"), *fake.files.find("config.cfg"));
    EXPECT_EQ(Tick(), Calls{});  // no tick once closed
}

TEST_F(TachographTest, FailedSaveAtCloseWritesNoBackupAndKeepsRunning) {
    Start();
    fake.files.failWrites = true;
    const SaveResult failed = tacho->FormClose();
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.error.empty());
    EXPECT_EQ(fake.files.find("config.cfg.bak"), nullptr);
    // The program must go on ticking after a failed close, as its accounts are not on disk yet.
    EXPECT_EQ(TickAt(50, 0.0).front(), "foreground");

    fake.files.failWrites = false;
    EXPECT_TRUE(tacho->FormClose().ok);
    EXPECT_NE(fake.files.find("config.cfg.bak"), nullptr);
}

constexpr const char* kRescueFolder = "/home/player/.local/state/drovana";
// Made of the rescue folder, the last name of kDataFolder and "-config.cfg".
constexpr const char* kRescuePath = "/home/player/.local/state/drovana/ets2-config.cfg";
constexpr const char* kDataFolder = "/home/player/.local/share/drovana/ets2";

// The boxes a close shows, as a view would, with the answer given to the question.
struct RecordedDialogs {
    bool answerYes = false;
    std::vector<std::string> shown;

    // The callbacks keep a pointer to this object, so it has to outlive the close they are passed
    // to. The answer is read when the question comes, not when the callbacks are made.
    Tachograph::CloseDialogs Dialogs() {
        return {[this](const std::string& error) { shown.push_back("failure: " + error); },
                [this](const std::string& question) {
                    shown.push_back("question: " + question);
                    return answerYes;
                },
                [this](const std::string& text) { shown.push_back("error: " + text); }};
    }
};

// The user's second close after a failed save asks; only a written rescue copy ends the program.
TEST_F(TachographTest, SecondFailedCloseAsksAndQuittingWritesTheRescueCopy) {
    Start(ConfigText({"tacho_week_driving_time=77"}));
    tacho->SetRescueCopy(kRescueFolder, kDataFolder);
    ASSERT_EQ(tacho->rescuePath(), kRescuePath);
    TickAt(100, 0.0);
    TickAt(130, 0.0);  // 30 minutes of rest not yet saved
    // Just these two paths fail, unlike failWrites, so the rescue copy can be made writable later
    // on its own.
    fake.files.failingWrites = {"config.cfg", kRescuePath};
    const std::string failure = "config.cfg: No space left on device";
    const std::string question = "question: config.cfg could not be saved:\n" + failure +
                                 "\n\nQuit without saving? The settings and accounts will be "
                                 "written to " +
                                 std::string(kRescuePath) + ".";
    RecordedDialogs boxes;
    std::string report;

    // The first failed close just reports. The second asks and gets No. The third asks again and
    // gets Yes, but the rescue copy fails too, so the program stays open and shows the error box.
    EXPECT_FALSE(tacho->CloseByUser(boxes.Dialogs(), report));
    EXPECT_FALSE(tacho->CloseByUser(boxes.Dialogs(), report)) << "No keeps the program";
    boxes.answerYes = true;
    EXPECT_FALSE(tacho->CloseByUser(boxes.Dialogs(), report)) << "nothing could be rescued";
    EXPECT_EQ(boxes.shown,
              (std::vector<std::string>{"failure: " + failure, question, question,
                                        "error: config.cfg could not be saved (" + failure +
                                            "), nor their rescue copy " + kRescuePath +
                                            " (No space left on device)"}));
    // Still running, and this tick adds the 31st minute of rest that the rescue copy must hold.
    EXPECT_EQ(TickAt(131, 0.0).front(), "foreground");

    fake.files.failingWrites = {"config.cfg"};
    EXPECT_TRUE(tacho->CloseByUser(boxes.Dialogs(), report));
    EXPECT_EQ(report, "config.cfg could not be saved (" + failure +
                          "); the settings and accounts were written to " + kRescuePath);
    ASSERT_NE(fake.files.find(kRescuePath), nullptr);
    // Rest from 100 to 131 is 31 minutes, so the copy has the accounts as they are at the end, not
    // those of the first failed close.
    EXPECT_NE(fake.files.find(kRescuePath)->find("tacho_pause_time=31\r\n"), std::string::npos)
        << *fake.files.find(kRescuePath);
    EXPECT_TRUE(fake.files.directories.contains(kRescueFolder));
    EXPECT_EQ(fake.files.find("config.cfg.bak"), nullptr);
    EXPECT_TRUE(TickAt(132, 0.0).empty()) << "no tick after the end";
}

// A signal or the end of the session never waits for a save that cannot be made.
TEST_F(TachographTest, ForcedEndWithAFailingSaveRescuesOrReportsTheBytes) {
    struct Row {
        const char* name;
        bool rescueFails;
        bool rescued;
        const char* inReport;
    };
    const Row rows[] = {
        {.name = "Rescued",
         .rescueFails = false,
         .rescued = true,
         .inReport = "written to /home/player/.local/state/drovana/ets2-config.cfg"},
        {.name = "NothingWritable",
         .rescueFails = true,
         .rescued = false,
         .inReport = "; they follow:\nalert_time=80\r\n"},
    };
    for (const Row& row : rows) {
        // The fake is shared by the rows, so the faults of the row before are lifted first.
        fake.files.failingWrites.clear();
        Start(ConfigText({"tacho_week_driving_time=77"}));
        tacho->SetRescueCopy(kRescueFolder, kDataFolder);
        fake.files.failingWrites = {"config.cfg"};
        if (row.rescueFails) {
            // Asks for the path instead of using kRescuePath: the first row has left a copy there,
            // so this session would write to another name.
            fake.files.failingWrites.insert(tacho->rescuePath());
        }
        const Tachograph::EndResult end = tacho->EndForced();
        // A forced end ends whether or not the bytes could be kept. When no file can be written,
        // the report itself carries the text of the config.
        EXPECT_TRUE(end.ended) << row.name;
        EXPECT_FALSE(end.saved) << row.name;
        EXPECT_EQ(end.rescued, row.rescued) << row.name;
        EXPECT_NE(end.report.find(row.inReport), std::string::npos)
            << row.name << ": " << end.report;
        EXPECT_TRUE(TickAt(100, 0.0).empty()) << row.name;
    }
    fake.files.failingWrites.clear();
    Start();
    const Tachograph::EndResult saved = tacho->EndForced();
    EXPECT_TRUE(saved.saved && saved.ended && saved.report.empty());
    EXPECT_NE(fake.files.find("config.cfg.bak"), nullptr);
}

// Sessions that end by a signal while saving fails, one after another: every rescue copy stays,
// and each start says that they wait, the newest, and how to take it back.
TEST_F(TachographTest, EveryRescueCopyIsKeptAndTheStartTellsThatOneWaits) {
    const std::string second = "/home/player/.local/state/drovana/ets2-config-2.cfg";
    const std::string takeBack =
        ". To take it back, quit Drovana and move it over "
        "/home/player/.local/share/drovana/ets2/config.cfg.";
    struct Session {
        double weekDriving;
        std::string rescuedTo;
        std::string notice;  // empty: none
    };
    // A name already taken is not reused, so the copies are numbered from 2. The notice speaks of
    // copies left by earlier sessions: none at first, then one, then two with the newest named.
    const Session sessions[] = {
        {.weekDriving = 100, .rescuedTo = kRescuePath, .notice = ""},
        {.weekDriving = 200,
         .rescuedTo = second,
         .notice = std::string("A rescue copy of your settings and accounts waits in ") +
                   kRescuePath + takeBack},
        {.weekDriving = 300,
         .rescuedTo = "/home/player/.local/state/drovana/ets2-config-3.cfg",
         .notice = "2 rescue copies of your settings and accounts wait; the newest is " + second +
                   takeBack},
    };
    for (const Session& session : sessions) {
        fake.files.failingWrites.clear();
        // Puts the old config back with 1 minute in the week account, as nothing could be saved
        // over it.
        Start(ConfigText({"tacho_week_driving_time=1"}));
        tacho->SetRescueCopy(kRescueFolder, kDataFolder);
        std::vector<std::string> waiting;
        for (const Notice& notice : tacho->TakeNotices()) {
            EXPECT_EQ(notice.kind, Notice::Kind::RescueCopyWaiting);
            waiting.push_back(notice.text);
        }
        EXPECT_EQ(waiting, session.notice.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{session.notice});
        // The waiting copy is told twice, as a notice and as the current problem.
        EXPECT_EQ(tacho->problem(), session.notice);
        EXPECT_EQ(tacho->rescuePath(), session.rescuedTo);

        fake.files.failingWrites = {"config.cfg"};
        TickAt(1000, 0.0);
        // Books the jump in one tick. For 100 the clock goes from 1000 to 1099, and 1 + 99 gives
        // 100, a number that marks this session's copy.
        TickAt(1000 + static_cast<std::uint32_t>(session.weekDriving) - 1, 80.0);
        const Tachograph::EndResult end = tacho->EndForced();
        ASSERT_TRUE(end.rescued) << end.report;
        EXPECT_NE(end.report.find(session.rescuedTo), std::string::npos) << end.report;
    }
    // Each copy holds its own session's accounts.
    for (const Session& session : sessions) {
        const std::string* copy = fake.files.find(session.rescuedTo);
        ASSERT_NE(copy, nullptr) << session.rescuedTo;
        EXPECT_NE(copy->find("tacho_week_driving_time=" +
                             std::to_string(static_cast<int>(session.weekDriving)) + "\r\n"),
                  std::string::npos)
            << *copy;
    }
    EXPECT_FALSE(NoticeTitle(Notice::Kind::RescueCopyWaiting).empty()) << "shown on the desktop";
}

TEST(RescueFileName, TakesTheDataFoldersLastName) {
    struct Row {
        const char* folder;
        const char* name;
    };
    // A slash at the end is skipped, and backslashes separate names too. A folder without a last
    // name gives the plain file name with no dash.
    const Row rows[] = {
        {.folder = "/home/p/.local/share/drovana/ats", .name = "ats-config.cfg"},
        {.folder = "/home/p/games/", .name = "games-config.cfg"},
        {.folder = "C:\\Users\\p\\Drovana", .name = "Drovana-config.cfg"},
        {.folder = "/", .name = "config.cfg"},
        {.folder = "", .name = "config.cfg"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(RescueFileName(row.folder), row.name) << row.folder;
    }
}

TEST_F(TachographTest, FailedPeriodicSaveIsShownUntilASaveSucceeds) {
    Start(ConfigText({"tacho_week_driving_time=77"}));
    fake.files.failWrites = true;
    // Six counting ticks reach one save. It fails without touching the accounts in memory, and the
    // next try comes six ticks later.
    for (int tick = 0; tick < 6; ++tick) {
        TickAt(100, 0.0);
    }
    EXPECT_NE(tacho->problem(), "");
    EXPECT_EQ(tacho->accounts().tacho_week_driving_time, 77.0);

    fake.files.failWrites = false;
    for (int tick = 0; tick < 6; ++tick) {
        TickAt(100, 0.0);
    }
    EXPECT_EQ(tacho->problem(), "");
    EXPECT_NE(fake.files.find("config.cfg")->find("tacho_week_driving_time=77\r\n"),
              std::string::npos);
}

TEST_F(TachographTest, UnreadableConfigIsKeptAsideBeforeAnySaveCanReplaceIt) {
    fake.files.put("config.cfg", "tacho_week_driving_time=2000\r\n");
    // The name for the moved file is already in use, so the number 1 is added and the older file
    // keeps its content.
    fake.files.put("config.cfg.unreadable", "older");
    fake.files.unreadable.insert("config.cfg");
    Start();
    // Nothing could be read, so the accounts start from zero. The 2000 minutes exist only in the
    // file moved aside, which is why a later save must not reach it.
    EXPECT_EQ(tacho->accounts().tacho_week_driving_time, 0.0);
    ASSERT_NE(fake.files.find("config.cfg.unreadable.1"), nullptr);
    EXPECT_EQ(*fake.files.find("config.cfg.unreadable.1"), "tacho_week_driving_time=2000\r\n");
    EXPECT_EQ(*fake.files.find("config.cfg.unreadable"), "older");
    EXPECT_NE(tacho->problem().find("config.cfg.unreadable.1"), std::string::npos);

    ASSERT_TRUE(tacho->FormClose().ok);
    EXPECT_EQ(*fake.files.find("config.cfg.unreadable.1"), "tacho_week_driving_time=2000\r\n");
    EXPECT_NE(fake.files.find("config.cfg"), nullptr);
}

TEST_F(TachographTest, SecondCopyStopsBeforeAnyFileOrTick) {
    fake.instance.heldElsewhere = true;
    // Built here and not by Start, which insists that the program started.
    Tachograph second(fake.ports());
    EXPECT_EQ(second.FormCreate(), Tachograph::StartResult::AlreadyRunning);
    second.ReleaseInstance();
    fake.showGameWindow();
    Telemetry(100, 0.0);
    second.Timer2Timer();
    // The log has no file call and no look at the window: after a refused start the tick returns
    // at once, even with a game in front and good telemetry.
    EXPECT_EQ(fake.log.calls, (Calls{"acquire Drovana for ETS2/ATS", "release"}));
}

}  // namespace
}  // namespace drovana
