/*
 * Puts config file texts into a fake platform's file store, loads them through ConfigFile, checks
 * the settings and accounts that result, then saves and checks the lines again. A load and a later
 * save share the lines that one ConfigFile keeps, which is how foreign lines survive. Where a test
 * has to show what a restart sees, it makes a second ConfigFile on the same fake files. A table of
 * small files covers the reading rules of the value kinds; other tests take duplicates, odd line
 * ends, failing reads and writes, the periodic save, the backup and very large input.
 */
#include "settings/ConfigFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <random>

#include "platform/fake/FakePlatform.h"

namespace drovana {
namespace {

using Lines = std::vector<std::string>;

// The whole text of a save made from default values: 27 lines sorted by key, each closed by CRLF.
// It is compared byte for byte, so a new default key has to be entered at its sorted place, and
// the line counts of 27, 28 and 22 further down move with it.
constexpr const char* kDefaultFile =
    "alert_time=80\r\n"
    "alert_time_period=20\r\n"
    "allowed_overspeed=0\r\n"
    "break_first_part_time=15\r\n"
    "break_time=45\r\n"
    "hotkey_tacho=[123]\r\n"
    "max_break_driving_time=270\r\n"
    "max_driving_time=540\r\n"
    "max_twoweek_driving_time=5400\r\n"
    "max_week_driving_time=3360\r\n"
    "show_remaining_time=1\r\n"
    "sleeping_time=660\r\n"
    "sleeping_week_time=2700\r\n"
    "tacho_break_driving_time=0\r\n"
    "tacho_break_first_part=0\r\n"
    "tacho_driving_time=0\r\n"
    "tacho_newshift_time=0\r\n"
    "tacho_newweek_time=0\r\n"
    "tacho_pause_time=0\r\n"
    "tacho_small_driving_time=0\r\n"
    "tacho_twoweek_driving_time=0\r\n"
    "tacho_week_driving_time=0\r\n"
    "use_break_time=0\r\n"
    "use_newshift_time=0\r\n"
    "use_newweek_time=1\r\n"
    "use_speed_limit_changing=1\r\n"
    "use_speed_warning=1\r\n";

// gtest builds a new fixture for each test, so files, kept lines and values do not carry over from
// one test to the next.
class ConfigFileTest : public testing::Test {
protected:
    // Replaces config.cfg and loads it at once into the fixture's values. A test may call it
    // repeatedly: each load starts again from the defaults, so a key that the new text lacks does
    // not keep its former value.
    ConfigLoadResult Load(std::string_view text) {
        fake.files.put("config.cfg", std::string(text));
        return config.LoadConfig(settings, accounts);
    }
    // A missing file gives "(none)", so a failed comparison prints that instead of dereferencing
    // null.
    std::string Saved() const {
        const std::string* file = fake.files.find("config.cfg");
        return file != nullptr ? *file : "(none)";
    }
    // Looks at the lines held by config, not at the file, so it speaks for the file only after a
    // successful save. The whole line has to match, with its case and without a line end:
    // "max_driving_time=54" does not match "max_driving_time=540".
    bool SavedHasLine(std::string_view line) const {
        const Lines& lines = config.textList().lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Declared before config, which is built from fake.files: members are constructed in the order
    // of their declaration.
    fake::FakePlatform fake;
    ConfigFile config{fake.files};
    TachoSettings settings;
    TachoAccounts accounts;
};

TEST_F(ConfigFileTest, WithoutAFileEverythingIsDefaultAndTheFirstSaveWrites27Lines) {
    // Both structs start with values other than the defaults, so the checks show that a load
    // without a file resets them and does not just leave them alone.
    settings.max_driving_time = 1;
    accounts.tacho_driving_time = 7.0;
    const ConfigLoadResult result = config.LoadConfig(settings, accounts);
    EXPECT_FALSE(result.fileFound);
    EXPECT_FALSE(result.readFailed);
    EXPECT_EQ(settings.max_driving_time, 540);
    EXPECT_EQ(settings.hotkey_tacho, "[123]");
    EXPECT_EQ(accounts.tacho_driving_time, 0.0);
    // Loading alone creates no file; that is left to the save.
    EXPECT_EQ(fake.files.find("config.cfg"), nullptr);

    ASSERT_TRUE(config.SaveConfig(settings, accounts).ok);
    EXPECT_EQ(Saved(), kDefaultFile);
}

// A file of a version without the break: the switch off, the account empty, the EU limits; the
// next save adds the keys and they read back.
TEST_F(ConfigFileTest, BreakKeysMissingFromAnOlderFileStartOffAndRoundTrip) {
    Load("max_driving_time=600\r\ntacho_driving_time=123\r\nuse_newshift_time=1\r\n");
    EXPECT_EQ(settings.use_break_time, "0");
    EXPECT_EQ(accounts.tacho_break_driving_time, 0.0);
    EXPECT_FALSE(accounts.tacho_break_first_part);
    EXPECT_EQ(settings.max_break_driving_time, 270);
    EXPECT_EQ(settings.break_time, 45);
    EXPECT_EQ(settings.break_first_part_time, 15);

    // Each value differs from what the load gave, so a key that was not written or not read back
    // would show.
    settings.use_break_time = "1";
    settings.max_break_driving_time = 480;
    settings.break_time = 30;
    settings.break_first_part_time = 0;
    accounts.tacho_break_driving_time = 192.5;
    accounts.tacho_break_first_part = true;
    ASSERT_TRUE(config.SaveConfig(settings, accounts).ok);
    // The last entry comes from the older file and was not changed here; the save has to carry it
    // along with the added keys.
    for (const char* line : {"use_break_time=1", "max_break_driving_time=480", "break_time=30",
                             "break_first_part_time=0", "tacho_break_driving_time=192.5",
                             "tacho_break_first_part=1", "max_driving_time=600"}) {
        EXPECT_TRUE(SavedHasLine(line)) << line;
    }

    // A second ConfigFile with fresh structs can take these values only from the saved file, as
    // after a restart.
    ConfigFile next(fake.files);
    TachoSettings s;
    TachoAccounts a;
    next.LoadConfig(s, a);
    EXPECT_EQ(s.use_break_time, "1");
    EXPECT_EQ(s.max_break_driving_time, 480);
    EXPECT_EQ(s.break_time, 30);
    EXPECT_EQ(s.break_first_part_time, 0);
    EXPECT_EQ(a.tacho_break_driving_time, 192.5);
    EXPECT_TRUE(a.tacho_break_first_part);
}

// max_break_driving_time follows the driving maximum: 0 gives the default 270, and a number before
// other characters is used, 300x as 300. The two break lengths follow the rest time: 0 is a real
// value, while letters or an empty value give the default, 45 or 15.
TEST_F(ConfigFileTest, BreakLimitsAreReadAsTheOtherLimits) {
    struct Case {
        const char* line;
        // A pointer to member lets one loop check three different fields.
        std::int32_t TachoSettings::*field;
        std::int32_t used;
    };
    const Case cases[] = {
        {"max_break_driving_time=0", &TachoSettings::max_break_driving_time, 270},
        {"max_break_driving_time=300x", &TachoSettings::max_break_driving_time, 300},
        {"break_time=0", &TachoSettings::break_time, 0},
        {"break_time=abc", &TachoSettings::break_time, 45},
        {"break_first_part_time=0", &TachoSettings::break_first_part_time, 0},
        {"break_first_part_time=", &TachoSettings::break_first_part_time, 15},
    };
    for (const Case& c : cases) {
        // break_time=abc expects 45 although the row before it left 0 in settings, so the loop
        // relies on each load starting from the defaults.
        Load(c.line);
        EXPECT_EQ(settings.*c.field, c.used) << c.line;
    }
}

// Gives the shortest text that reads back as the same double: 12.5 gives "12.5" and 1.2346E5 gives
// "123460". to_chars writes no terminating NUL, hence the string built up to its end pointer. A
// double needs at most 24 characters in this form, so 32 are enough and the error code is not
// looked at.
std::string Shortest(double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// One row of the table: a file text, what is used after loading it, and what the next save leaves.
struct LineCase {
    const char* name;
    const char* file;
    // Turns the fields a row is about into one text, so rows on numbers, switches and reals share
    // one type. Null where a row looks only at the saved lines; expectedUsed is not read then.
    std::string (*used)(const TachoSettings&, const TachoAccounts&);
    const char* expectedUsed;
    // Lines that have to be among the saved ones, not the whole list.
    Lines afterSave;
    // 27 when the file held only keys that a default save writes, as their lines are replaced and
    // the others added; 28 when it also held another line. A mended line added beside the old one,
    // not in its place, would make the total one too high.
    std::size_t linesAfterSave;
};

// ConfigFileTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ConfigLines : public ConfigFileTest, public testing::WithParamInterface<LineCase> {};

TEST_P(ConfigLines, AreReadByTheirRuleAndWrittenBackMended) {
    const LineCase& c = GetParam();
    Load(c.file);
    if (c.used != nullptr) {
        EXPECT_EQ(c.used(settings, accounts), c.expectedUsed);
    }
    ASSERT_TRUE(config.SaveConfig(settings, accounts).ok);
    for (const auto& line : c.afterSave) {
        EXPECT_TRUE(SavedHasLine(line)) << line << " missing from\n" << Saved();
    }
    EXPECT_EQ(config.textList().lines().size(), c.linesAfterSave) << Saved();
}

std::string MaxDriving(const TachoSettings& s, const TachoAccounts&) {
    return std::to_string(s.max_driving_time);
}
std::string Sleeping(const TachoSettings& s, const TachoAccounts&) {
    return std::to_string(s.sleeping_time);
}
// Both alert values go into one text, because a row has to check them as a pair.
std::string Alerts(const TachoSettings& s, const TachoAccounts&) {
    return std::to_string(s.alert_time) + " " + std::to_string(s.alert_time_period);
}
std::string NewShift(const TachoSettings& s, const TachoAccounts&) {
    return s.use_newshift_time;
}
std::string NewWeek(const TachoSettings& s, const TachoAccounts&) {
    return s.use_newweek_time;
}
std::string Remaining(const TachoSettings& s, const TachoAccounts&) {
    return s.show_remaining_time;
}
// std::to_string would print 12.5 as "12.500000", so Shortest is used here.
std::string Driving(const TachoSettings&, const TachoAccounts& a) {
    return Shortest(a.tacho_driving_time);
}

// The driving maximum takes a leading number: 600x is 600, 0 and abc give the default 540, and 60
// or -600 are raised to 120. The rest time is stricter: 0 counts and a leading space is allowed,
// but a trailing space or letters give 660. Of the alert pair, 50 is raised to 60 and the period
// 70 comes down to 60, not to 50. The switch value "yes" is used as "1". Reals allow spaces on
// both sides but no decimal comma: 12,5 gives 0.
const LineCase kConfigLinesCases[] = {
    {.name = "MaxZero",
     .file = "max_driving_time=0",
     .used = MaxDriving,
     .expectedUsed = "540",
     .afterSave = {"max_driving_time=540"},
     .linesAfterSave = 27},
    {.name = "MaxBelowBound",
     .file = "max_driving_time=60",
     .used = MaxDriving,
     .expectedUsed = "120",
     .afterSave = {"max_driving_time=120"},
     .linesAfterSave = 27},
    {.name = "MaxTrailingLetter",
     .file = "max_driving_time=600x",
     .used = MaxDriving,
     .expectedUsed = "600",
     .afterSave = {"max_driving_time=600"},
     .linesAfterSave = 27},
    {.name = "MaxLetters",
     .file = "max_driving_time=abc",
     .used = MaxDriving,
     .expectedUsed = "540",
     .afterSave = {"max_driving_time=540"},
     .linesAfterSave = 27},
    {.name = "MaxNegative",
     .file = "max_driving_time=-600",
     .used = MaxDriving,
     .expectedUsed = "120",
     .afterSave = {"max_driving_time=120"},
     .linesAfterSave = 27},
    {.name = "MaxUpperCaseKey",
     .file = "MAX_DRIVING_TIME=600",
     .used = MaxDriving,
     .expectedUsed = "600",
     .afterSave = {"max_driving_time=600"},
     .linesAfterSave = 27},
    {.name = "SleepingZero",
     .file = "sleeping_time=0",
     .used = Sleeping,
     .expectedUsed = "0",
     .afterSave = {"sleeping_time=0"},
     .linesAfterSave = 27},
    {.name = "SleepingLetters",
     .file = "sleeping_time=abc",
     .used = Sleeping,
     .expectedUsed = "660",
     .afterSave = {"sleeping_time=660"},
     .linesAfterSave = 27},
    {.name = "SleepingEmpty",
     .file = "sleeping_time=",
     .used = Sleeping,
     .expectedUsed = "660",
     .afterSave = {"sleeping_time=660"},
     .linesAfterSave = 27},
    {.name = "SleepingTrailingSpace",
     .file = "sleeping_time=600 ",
     .used = Sleeping,
     .expectedUsed = "660",
     .afterSave = {"sleeping_time=660"},
     .linesAfterSave = 27},
    {.name = "SleepingLeadingSpace",
     .file = "sleeping_time= 600",
     .used = Sleeping,
     .expectedUsed = "600",
     .afterSave = {"sleeping_time=600"},
     .linesAfterSave = 27},
    {.name = "AlertPeriodAboveAlert",
     .file = "alert_time=50\r\nalert_time_period=70",
     .used = Alerts,
     .expectedUsed = "60 60",
     .afterSave = {"alert_time=60", "alert_time_period=60"},
     .linesAfterSave = 27},
    {.name = "AlertZeroNoPeriod",
     .file = "alert_time=0",
     .used = Alerts,
     .expectedUsed = "80 20",
     .afterSave = {"alert_time=80", "alert_time_period=20"},
     .linesAfterSave = 27},
    {.name = "FlagYes",
     .file = "use_newshift_time=yes",
     .used = NewShift,
     .expectedUsed = "1",
     .afterSave = {"use_newshift_time=1"},
     .linesAfterSave = 27},
    {.name = "FlagEmpty",
     .file = "use_newweek_time=",
     .used = NewWeek,
     .expectedUsed = "1",
     .afterSave = {"use_newweek_time=1"},
     .linesAfterSave = 27},
    {.name = "FlagZero",
     .file = "show_remaining_time=0",
     .used = Remaining,
     .expectedUsed = "0",
     .afterSave = {"show_remaining_time=0"},
     .linesAfterSave = 27},
    {.name = "RealComma",
     .file = "tacho_driving_time=12,5",
     .used = Driving,
     .expectedUsed = "0",
     .afterSave = {"tacho_driving_time=0"},
     .linesAfterSave = 27},
    {.name = "RealSpaces",
     .file = "tacho_driving_time=  12.5  ",
     .used = Driving,
     .expectedUsed = "12.5",
     .afterSave = {"tacho_driving_time=12.5"},
     .linesAfterSave = 27},
    {.name = "RealFiveDigits",
     .file = "tacho_driving_time=1.2346E5",
     .used = Driving,
     .expectedUsed = "123460",
     .afterSave = {"tacho_driving_time=1.2346E5"},
     .linesAfterSave = 27},
    {.name = "RealFullPrecision",
     .file = "tacho_driving_time=1443217",
     .used = Driving,
     .expectedUsed = "1443217",
     .afterSave = {"tacho_driving_time=1443217"},
     .linesAfterSave = 27},
    {.name = "UnknownLine",
     .file = "foo=bar",
     .used = nullptr,
     .expectedUsed = "",
     .afterSave = {"foo=bar"},
     .linesAfterSave = 28},
    {.name = "MarksText",
     .file = "ext_driving_hours_per_week=**",
     .used = nullptr,
     .expectedUsed = "",
     .afterSave = {"ext_driving_hours_per_week=**"},
     .linesAfterSave = 28},
    {.name = "EmptyHotkeyGivesTheDefault",
     .file = "hotkey_tacho=",
     .used = nullptr,
     .expectedUsed = "",
     .afterSave = {"hotkey_tacho=[123]"},
     .linesAfterSave = 27},
};

// The row's name becomes part of the test name, so it has to be unique in the table and made of
// characters gtest accepts there.
INSTANTIATE_TEST_SUITE_P(Table, ConfigLines, testing::ValuesIn(kConfigLinesCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Keys match without regard to case, so the second line is a duplicate of the first. Its 700 is
// not used, and the save changes only the first line, from 600 to 650.
TEST_F(ConfigFileTest, OnlyTheFirstOfDuplicateKeysIsReadAndReplaced) {
    Load("max_driving_time=600\r\nMax_Driving_Time=700\r\n");
    EXPECT_EQ(settings.max_driving_time, 600);
    settings.max_driving_time = 650;
    ASSERT_TRUE(config.SaveConfig(settings, accounts).ok);
    EXPECT_TRUE(SavedHasLine("max_driving_time=650"));
    EXPECT_TRUE(SavedHasLine("Max_Driving_Time=700"));
    EXPECT_FALSE(SavedHasLine("max_driving_time=600"));
}

TEST_F(ConfigFileTest, DuplicateKeysReadBackAsTheFirstAfterASave) {
    // Three pairs: keys that differ in case, an empty text before a filled one, and a hotkey
    // emptied before the save. If the save dropped the first line of a pair or moved it behind the
    // second, the next load would give the second value: 1, ** or [16].
    Load(
        "sleeping_time=5\r\nSleeping_Time=1\r\next_driving_hours_per_week=\r\n"
        "ext_driving_hours_per_week=**\r\nhotkey_tacho=[17][123]\r\nhotkey_tacho=[16]\r\n");
    ASSERT_EQ(settings.sleeping_time, 5);
    ASSERT_EQ(accounts.ext_driving_hours_per_week, "");
    settings.hotkey_tacho.clear();  // cleared and stored in the hotkey dialog
    ASSERT_TRUE(config.SaveConfig(settings, accounts).ok);

    ConfigFile again(fake.files);
    TachoSettings s;
    TachoAccounts a;
    again.LoadConfig(s, a);
    EXPECT_EQ(s.sleeping_time, 5);
    EXPECT_EQ(a.ext_driving_hours_per_week, "");
    EXPECT_EQ(s.hotkey_tacho, "[123]");
    EXPECT_TRUE(SavedHasLine("Sleeping_Time=1"));
    EXPECT_TRUE(SavedHasLine("ext_driving_hours_per_week=**"));
}

TEST_F(ConfigFileTest, LineFormsAreMendedAndForeignLinesSurvive) {
    using namespace std::string_literals;
    // The s suffix keeps the text whole past the embedded NUL, where a plain C string would end.
    // LF, CR and CRLF each end a line. Reading stops at the NUL, so max_driving_time=999 is not
    // seen and the default 540 stays.
    Load("no equals sign\n\nsleeping_time=5\rzz=1\0max_driving_time=999\r\n"s);
    EXPECT_EQ(settings.sleeping_time, 5);
    EXPECT_EQ(settings.max_driving_time, 540);
    ASSERT_TRUE(config.SaveConfig(settings, accounts).ok);
    const std::string saved = Saved();
    EXPECT_EQ(saved.rfind("\r\nalert_time=80\r\n", 0), 0U) << saved;  // the empty line first
    EXPECT_NE(saved.find("\r\nno equals sign\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\r\nsleeping_time=5\r\n"), std::string::npos);
    EXPECT_TRUE(saved.ends_with("\r\nzz=1\r\n")) << saved;
    EXPECT_EQ(saved.find("999"), std::string::npos);
    // The input held two bare LFs and one bare CR, so copying its line ends through would make the
    // counts differ.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'),
              std::count(saved.begin(), saved.end(), '\r'));
}

TEST_F(ConfigFileTest, AFileThatCannotBeReadGivesDefaultsAndIsReported) {
    // Marked before Load, whose put still stores the file: it exists but cannot be read. Both
    // flags are therefore true, whereas a missing file leaves both false.
    fake.files.unreadable.insert("config.cfg");
    const ConfigLoadResult result = Load("max_driving_time=600\r\n");
    EXPECT_TRUE(result.fileFound);
    EXPECT_TRUE(result.readFailed);
    EXPECT_EQ(settings.max_driving_time, 540);
    EXPECT_TRUE(config.textList().lines().empty());
}

TEST_F(ConfigFileTest, EveryFieldReadsBackFromItsOwnSave) {
    Load("");
    // Fields not named here keep the struct's own defaults. Zero and negative numbers are included
    // because they have to come back unchanged in the fields that have no lower bound.
    settings = {.hotkey_tacho = "[17][123]",
                .max_driving_time = 50,
                .max_week_driving_time = 900,
                .max_twoweek_driving_time = 2000,
                .sleeping_time = 0,
                .sleeping_week_time = -5,
                .use_speed_limit_changing = "0",
                .allowed_overspeed = -3,
                .alert_time = 60,
                .alert_time_period = -7,
                .web_view = "1",
                .web_view_port = 9000,
                .web_view_token = "00112233445566778899aabbccddeeff"};
    // Reals from 0.000012345678 up to 1e300 are compared below with exact equality, so the save
    // has to write enough digits for each to read back as the same double.
    accounts = {.tacho_driving_time = 12.5,
                .tacho_week_driving_time = 1234.56,
                .tacho_twoweek_driving_time = -30.25,
                .tacho_pause_time = 1e300,
                .tacho_small_driving_time = 0.000012345678,
                .tacho_newshift_time = 1443217.0,
                .tacho_newweek_time = 4294967295.0,
                .ext_driving_hours_per_week = "***"};
    ASSERT_TRUE(config.SaveConfig(settings, accounts).ok);

    ConfigFile again(fake.files);
    TachoSettings s;
    TachoAccounts a;
    again.LoadConfig(s, a);
    EXPECT_EQ(s.hotkey_tacho, "[17][123]");
    EXPECT_EQ(s.max_driving_time, 120);  // below its bound at reading
    EXPECT_EQ(s.max_week_driving_time, 900);
    EXPECT_EQ(s.max_twoweek_driving_time, 2000);
    EXPECT_EQ(s.sleeping_time, 0);
    EXPECT_EQ(s.sleeping_week_time, -5);
    EXPECT_EQ(s.use_speed_limit_changing, "0");
    EXPECT_EQ(s.allowed_overspeed, -3);
    EXPECT_EQ(s.alert_time, 60);
    EXPECT_EQ(s.alert_time_period, -7);
    EXPECT_EQ(s.web_view, "1");
    EXPECT_EQ(s.web_view_port, 9000);
    EXPECT_EQ(s.web_view_token, "00112233445566778899aabbccddeeff");
    EXPECT_EQ(a.tacho_driving_time, 12.5);
    EXPECT_EQ(a.tacho_week_driving_time, 1234.56);
    EXPECT_EQ(a.tacho_twoweek_driving_time, -30.25);
    EXPECT_EQ(a.tacho_pause_time, 1e300);
    EXPECT_EQ(a.tacho_small_driving_time, 0.000012345678);
    EXPECT_EQ(a.tacho_newshift_time, 1443217.0);
    EXPECT_EQ(a.tacho_newweek_time, 4294967295.0);
    EXPECT_EQ(a.ext_driving_hours_per_week, "***");
}

// An emptied text takes its whole line out of the file and does not leave "hotkey_tacho=" behind.
// Each key occurs once here, so no second line can take its place.
TEST_F(ConfigFileTest, EmptyTextsRemoveTheirLines) {
    Load("hotkey_tacho=[17]\r\next_driving_hours_per_week=*\r\n");
    settings.hotkey_tacho.clear();
    accounts.ext_driving_hours_per_week.clear();
    ASSERT_TRUE(config.SaveConfig(settings, accounts).ok);
    EXPECT_EQ(Saved().find("hotkey_tacho"), std::string::npos);
    EXPECT_EQ(Saved().find("ext_driving"), std::string::npos);
}

// The caller owns the counter and passes it in at each tick. The step raises it, and at the sixth
// call saves and sets it back to 0; when no save is due it returns an empty optional.
TEST_F(ConfigFileTest, PeriodicSaveWritesEverySixthCountingTickWhateverElseSaves) {
    Load("");
    std::int32_t counter = 0;
    std::vector<int> savingTicks;
    for (int tick = 1; tick <= 18; ++tick) {
        // The counter stands at 3 here and has to go on from there. If this save set it back to 0,
        // the next periodic one would fall on tick 9 and not on 6.
        if (tick == 4) {
            ASSERT_TRUE(config.SaveConfig(settings, accounts).ok);  // the Save button
        }
        if (const auto saved = config.PeriodicSaveStep(counter, settings, accounts)) {
            EXPECT_TRUE(saved->ok);
            savingTicks.push_back(tick);
        }
        EXPECT_EQ(counter, tick % 6);
    }
    EXPECT_EQ(savingTicks, (std::vector<int>{6, 12, 18}));
    // Three periodic saves and the one at tick 4; the put in Load does not count as a write.
    EXPECT_EQ(fake.files.writeCount, 4);
}

TEST_F(ConfigFileTest, AFailedSaveKeepsTheOldFileAndTheNextSaveWrites) {
    Load("foo=bar\r\n");
    ASSERT_TRUE(config.SaveConfig(settings, accounts).ok);
    const std::string before = Saved();

    accounts.tacho_driving_time = 42.0;
    fake.files.failWrites = true;
    // Five ticks are already counted, so the next step has to save.
    std::int32_t counter = 5;
    const auto failed = config.PeriodicSaveStep(counter, settings, accounts);
    ASSERT_TRUE(failed.has_value());
    EXPECT_FALSE(failed->ok);
    EXPECT_NE(failed->error.find("config.cfg"), std::string::npos) << failed->error;
    EXPECT_NE(failed->error.find("No space left on device"), std::string::npos);
    // The counter starts again after a failed save too, so the next periodic try comes six ticks
    // later and not at the next tick.
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(Saved(), before);
    // The value stays in memory, so the save below can still write it.
    EXPECT_EQ(accounts.tacho_driving_time, 42.0);

    fake.files.failWrites = false;
    ASSERT_TRUE(config.SaveConfig(settings, accounts).ok);
    EXPECT_NE(Saved().find("tacho_driving_time=42\r\n"), std::string::npos);
    EXPECT_NE(Saved().find("foo=bar\r\n"), std::string::npos);
}

TEST_F(ConfigFileTest, TheBackupHoldsTheBytesJustSaved) {
    // Bare LFs, an upper-case key and a last line without an end make the saved file differ from
    // this text, so the comparison shows that the backup holds the mended bytes and not those
    // loaded.
    Load("foo=bar\nbaz\n\nMAX_DRIVING_TIME=700");
    ASSERT_TRUE(config.SaveConfig(settings, accounts).ok);
    ASSERT_TRUE(config.SaveConfigBackup().ok);
    const std::string* backup = fake.files.find("config.cfg.bak");
    ASSERT_NE(backup, nullptr);
    EXPECT_EQ(*backup, Saved());
    // One write for each file, the config before its backup.
    EXPECT_EQ(fake.log.with("write"), (Lines{"write config.cfg", "write config.cfg.bak"}));

    fake.files.failWrites = true;
    const SaveResult failed = config.SaveConfigBackup();
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.error.find("config.cfg.bak"), std::string::npos);
}

TEST_F(ConfigFileTest, HugeAndBinaryFilesGiveValuesOrDefaults) {
    std::string file;
    // A fixed seed gives the same bytes in each run, as the C++ standard fixes the sequence of
    // mt19937.
    std::mt19937 random(7);
    for (int i = 0; i < 120000; ++i) {
        file += "unknown_" + std::to_string(i) + "=";
        for (int j = 0; j < 40; ++j) {
            // The remainder is 0 to 254, so the byte is 1 to 255. A NUL would end the reading, and
            // the keys appended below would not be reached.
            file += static_cast<char>(1 + random() % 255);  // any byte but NUL
        }
        file += "\r\n";
    }
    // A million nines overflow the field and give the default 540. Leading zeros do not count as
    // overflow, so the next value is read as -7.
    file += "max_driving_time=" + std::string(1000000, '9') + "\r\n";
    file += "sleeping_time=-" + std::string(1000000, '0') + "7\r\n";
    // The 1 stands at place 1000001 after the point, so the value is 1e-1000001 times 1e1000005,
    // which is 1e4. Neither part fits a double by itself; they have to be taken together.
    file += "tacho_driving_time=0." + std::string(1000000, '0') + "1E1000005\r\n";
    // Ten to the power of 1000000 is beyond a double; the account becomes 0, not infinity.
    file += "tacho_pause_time=1" + std::string(1000000, '0') + "\r\n";
    file += "tacho_week_driving_time=" + std::string(3000000, '\xFF') + "\r\n";
    ASSERT_GT(file.size(), 10U * 1000 * 1000);
    Load(file);
    EXPECT_EQ(settings.max_driving_time, 540);
    EXPECT_EQ(settings.sleeping_time, -7);
    EXPECT_EQ(accounts.tacho_driving_time, 1e4);
    EXPECT_EQ(accounts.tacho_pause_time, 0.0);
    EXPECT_EQ(accounts.tacho_week_driving_time, 0.0);

    // Counted, not computed, because the random bytes include CR and LF, which split lines. The 22
    // added below are the 27 default keys less the five appended above.
    const std::size_t linesRead = config.textList().lines().size();
    ASSERT_TRUE(config.SaveConfig(settings, accounts).ok);
    // Every line read stays; the 22 system keys the file lacked are added.
    EXPECT_EQ(config.textList().lines().size(), linesRead + 22);
    EXPECT_TRUE(SavedHasLine("max_driving_time=540"));
    EXPECT_TRUE(SavedHasLine("tacho_driving_time=10000"));
}

}  // namespace
}  // namespace drovana
