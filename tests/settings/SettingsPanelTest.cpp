/*
 * Drives the settings panel as a user would: typing into edits, pressing presets and Save, ticking
 * boxes. Panel and ConfigFile work on one TachoSettings, and the panel saves through a callback to
 * SaveConfig, so a test can compare the edit texts, the limits in force and what a fresh load of
 * the file gives. Presets and check boxes change the settings at once, typed edits only on Save.
 * The Save button depends on a fingerprint of the joined edit texts, compared with the one last
 * saved.
 */
#include "settings/SettingsPanel.h"

#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"

namespace drovana {
namespace {

using Texts = std::array<std::string, SettingsPanel::kEditCount>;
using Limits = std::array<std::int32_t, SettingsPanel::kEditCount>;

// Lists the limits in the order of edits 1 to 8, so that edit n and index n - 1 mean the same
// limit in Limits, in Texts and in the panel.
Limits LimitsOf(const TachoSettings& s) {
    return {s.max_driving_time, s.max_week_driving_time, s.max_twoweek_driving_time,
            s.sleeping_time,    s.sleeping_week_time,    s.max_break_driving_time,
            s.break_time,       s.break_first_part_time};
}

// The fingerprint of the EU preset's eight edits.
const std::string kEuFingerprint = FingerprintText(
    "540336054006602700"
    "2704515");

class SettingsPanelTest : public testing::Test {
protected:
    // The load comes first: with no file yet it sets the defaults, and the boxes and edits are
    // then filled from them.
    SettingsPanelTest() {
        config.LoadConfig(settings, accounts);
        panel.ShowSwitches();
        panel.FillEdits();
    }

    // EditKeyUp runs once after all the edits are set, so Save is judged on the finished set and
    // not on a half-typed one.
    void Type(const Texts& texts) {
        for (int edit = 1; edit <= SettingsPanel::kEditCount; ++edit) {
            panel.SetEditText(edit, texts[static_cast<std::size_t>(edit - 1)]);
        }
        panel.EditKeyUp();
    }
    Texts Edits() const {
        Texts out;
        for (int edit = 1; edit <= SettingsPanel::kEditCount; ++edit) {
            out[static_cast<std::size_t>(edit - 1)] = panel.editText(edit);
        }
        return out;
    }
    Limits InForce() const { return LimitsOf(settings); }
    // What the next start takes from the file.
    TachoSettings Restart() {
        // Its own ConfigFile and structs keep out values that are in the fixture's settings but
        // were not saved.
        ConfigFile next(fake.files);
        TachoSettings s;
        TachoAccounts a;
        next.LoadConfig(s, a);
        return s;
    }

    fake::FakePlatform fake;
    ConfigFile config{fake.files};
    TachoSettings settings;
    TachoAccounts accounts;
    // Declared last, after the members it works on: it uses settings itself, and its callback
    // reaches config and accounts through this.
    SettingsPanel panel{settings, [this] { return config.SaveConfig(settings, accounts); }};
};

struct FingerprintCase {
    const char* name;
    // A std::string because two rows hold NUL bytes, at which a const char* would end.
    std::string text;
    const char* fingerprint;
};

class Fingerprint : public testing::TestWithParam<FingerprintCase> {};

// The expected values follow from rotating each byte left within 32 bits by its index and XORing
// the results. For "abc", 0x61, 0x62 turned by 1 (0xC4) and 0x63 turned by 2 (0x18C) give 0x129.
// At index 31, 0x03 becomes 0x80000001, its upper bit carrying round; at index 32 the turn is 0
// again, so "a" gives 0x61. Byte 0x80 counts as 128, with no sign spread into the upper bits.
TEST_P(Fingerprint, RotatesEachByteByItsPosition) {
    EXPECT_EQ(FingerprintText(GetParam().text), GetParam().fingerprint);
}

const FingerprintCase kFingerprintCases[] = {
    {.name = "EuPreset", .text = "540336054006602700", .fingerprint = "00435675"},
    {.name = "UsaPreset", .text = "840360072006002040", .fingerprint = "0044B1E8"},
    {.name = "Abc", .text = "abc", .fingerprint = "00000129"},
    {.name = "Empty", .text = "", .fingerprint = "00000000"},
    {.name = "HighByteIsUnsigned", .text = "\x80", .fingerprint = "00000080"},
    {.name = "RotationCarriesRound",
     .text = std::string(31, '\0') + "\x03",
     .fingerprint = "80000001"},
    {.name = "PositionIsTakenMod32",
     .text = std::string(32, '\0') + "a",
     .fingerprint = "00000061"},
};

INSTANTIATE_TEST_SUITE_P(Examples, Fingerprint, testing::ValuesIn(kFingerprintCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SettingsPanelTest, StartsWithTheLimitsInForceAndSaveDisabled) {
    EXPECT_EQ(Edits(), (Texts{"540", "3360", "5400", "660", "2700", "270", "45", "15"}));
    EXPECT_EQ(panel.saved_fingerprint(), kEuFingerprint);
    EXPECT_FALSE(panel.button2Enabled());
    // With the other edits empty the joined text is just "abc", so the result has to equal the
    // "Abc" row of the fingerprint table.
    panel.SetEditText(1, "abc");
    for (int edit = 2; edit <= SettingsPanel::kEditCount; ++edit) {
        panel.SetEditText(edit, "");
    }
    EXPECT_EQ(panel.SettingsFingerprint(), "00000129");
}

TEST_F(SettingsPanelTest, SaveIsEnabledExactlyWhileTheEditsDifferFromTheSaved) {
    // Typing a digit and taking it back ends with Save disabled: the texts count, not whether they
    // were touched.
    panel.SetEditText(1, "5401");
    panel.EditKeyUp();
    EXPECT_TRUE(panel.button2Enabled());
    panel.SetEditText(1, "540");
    panel.EditKeyUp();
    EXPECT_FALSE(panel.button2Enabled());
    // A digit moved across the border between two edits leaves the joined text alike.
    Type({"5403", "360", "5400", "660", "2700", "270", "45", "15"});
    EXPECT_FALSE(panel.button2Enabled());
    EXPECT_EQ(settings.max_driving_time, 540);  // typing alone changes nothing in force
}

TEST(SettingsPanelKeys, OnlyDigitsAndBackspacePass) {
    for (const char key : std::string("0123456789\b")) {
        EXPECT_TRUE(SettingsPanel::EditKeyPress(key)) << int{key};
    }
    // "/" and ":" are the ASCII neighbours of 0 and 9, so a digit range one too wide would let
    // them through; 0xB2 lies outside ASCII.
    for (const char key : std::string_view("a-+. /:\x7F\t\r\xB2")) {
        EXPECT_FALSE(SettingsPanel::EditKeyPress(key)) << int{key};
    }
    // Checked apart from the loop, as a string_view made from a literal ends before its first NUL.
    EXPECT_FALSE(SettingsPanel::EditKeyPress('\0'));
}

TEST_F(SettingsPanelTest, PresetsSetEditsAndLimitsAtOnceWithoutSaving) {
    panel.SpeedButton2Click();
    EXPECT_FALSE(panel.button2Enabled());
    // The limits in force change here although nothing is written. The saved fingerprint stays
    // that of the EU values, which enables Save and lets the later return to the EU preset disable
    // it again.
    panel.SpeedButton3Click();
    EXPECT_TRUE(panel.button2Enabled());
    EXPECT_EQ(Edits(), (Texts{"840", "3600", "7200", "600", "2040", "480", "30", "0"}));
    EXPECT_EQ(InForce(), (Limits{840, 3600, 7200, 600, 2040, 480, 30, 0}));
    EXPECT_EQ(panel.saved_fingerprint(), kEuFingerprint);
    EXPECT_EQ(fake.files.writeCount, 0);
    panel.SpeedButton2Click();
    EXPECT_FALSE(panel.button2Enabled());
    EXPECT_EQ(InForce(), (Limits{540, 3360, 5400, 660, 2700, 270, 45, 15}));
}

struct SaveCase {
    const char* name;
    Texts edits;
    // The limits right after Save, before any bound of the file reader applies.
    Limits inForce;
    // The limits after the saved file is read again, where those bounds do apply.
    Limits afterRestart;
};

class PanelSave : public SettingsPanelTest, public testing::WithParamInterface<SaveCase> {};

TEST_P(PanelSave, TakesEachEditInFullOrItsDefaultWithoutBounds) {
    Type(GetParam().edits);
    const SaveResult result = panel.Button2Click();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(InForce(), GetParam().inForce);
    // The edits keep the typed text even where a default was used for it, so an empty edit stays
    // empty while 540 is in force.
    EXPECT_EQ(Edits(), GetParam().edits);
    EXPECT_FALSE(panel.button2Enabled());
    EXPECT_EQ(panel.saved_fingerprint(), panel.SettingsFingerprint());
    EXPECT_EQ(fake.files.writeCount, 1);

    const TachoSettings next = Restart();
    EXPECT_EQ(LimitsOf(next), GetParam().afterRestart);
}

// Save takes only whole numbers: 12x, 3.5 and 99999999999, which is too large for 32 bits, give
// their defaults, while " -7" and "+10" are read as -7 and 10. Bounds come in at the restart: 50
// is in force after Save but is read back as 120, and a max_break_driving_time of 0 is read back
// as 270.
const SaveCase kPanelSaveCases[] = {
    {.name = "EmptyEdit",
     .edits = {"", "3360", "5400", "660", "2700", "270", "45", "15"},
     .inForce = {540, 3360, 5400, 660, 2700, 270, 45, 15},
     .afterRestart = {540, 3360, 5400, 660, 2700, 270, 45, 15}},
    {.name = "BelowTheBound",
     .edits = {"50", "3360", "5400", "660", "2700", "270", "45", "15"},
     .inForce = {50, 3360, 5400, 660, 2700, 270, 45, 15},
     .afterRestart = {120, 3360, 5400, 660, 2700, 270, 45, 15}},
    {.name = "ZeroRest",
     .edits = {"540", "3360", "5400", "0", "2700", "270", "45", "15"},
     .inForce = {540, 3360, 5400, 0, 2700, 270, 45, 15},
     .afterRestart = {540, 3360, 5400, 0, 2700, 270, 45, 15}},
    {.name = "NotWholeNumbers",
     .edits = {"12x", "3.5", "99999999999", " -7", "+10", "270", "45", "15"},
     .inForce = {540, 3360, 5400, -7, 10, 270, 45, 15},
     .afterRestart = {540, 3360, 5400, -7, 10, 270, 45, 15}},
    {.name = "Usa",
     .edits = {"840", "3600", "7200", "600", "2040", "270", "45", "15"},
     .inForce = {840, 3600, 7200, 600, 2040, 270, 45, 15},
     .afterRestart = {840, 3600, 7200, 600, 2040, 270, 45, 15}},
    {.name = "BreakLimits",
     .edits = {"540", "3360", "5400", "660", "2700", "0", "x", "0"},
     .inForce = {540, 3360, 5400, 660, 2700, 0, 45, 0},
     .afterRestart = {540, 3360, 5400, 660, 2700, 270, 45, 0}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PanelSave, testing::ValuesIn(kPanelSaveCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SettingsPanelTest, AFailedSaveKeepsTheLimitsAndSaveEnabledForARetry) {
    Type({"600", "3360", "5400", "660", "2700", "270", "45", "15"});
    fake.files.failWrites = true;
    const SaveResult failed = panel.Button2Click();
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.error.empty());
    // The typed limit is in force although the write failed. Only the saved fingerprint stays
    // behind, and that keeps Save enabled for the second click.
    EXPECT_EQ(settings.max_driving_time, 600);
    EXPECT_TRUE(panel.button2Enabled());
    EXPECT_EQ(panel.saved_fingerprint(), kEuFingerprint);

    fake.files.failWrites = false;
    EXPECT_TRUE(panel.Button2Click().ok);
    EXPECT_FALSE(panel.button2Enabled());
    EXPECT_EQ(Restart().max_driving_time, 600);
}

TEST_F(SettingsPanelTest, CheckBoxesSetTheirSwitchesAtOnceWithoutSaving) {
    for (int box = 1; box <= SettingsPanel::kCheckBoxCount; ++box) {
        // Boxes 1 and 6 start unchecked, the others checked.
        EXPECT_EQ(panel.checkBoxChecked(box), box != 1 && box != 6) << box;
        EXPECT_TRUE(panel.checkBoxEnabled(box)) << box;
    }
    panel.CheckBox1Click(true);
    panel.CheckBox2Click(false);
    panel.CheckBox3Click(false);
    EXPECT_EQ(settings.use_newshift_time, "1");
    EXPECT_EQ(settings.use_newweek_time, "0");
    EXPECT_EQ(settings.show_remaining_time, "0");
    EXPECT_TRUE(panel.checkBoxChecked(1));
    EXPECT_FALSE(panel.checkBoxChecked(2));

    // Switching box 4 off only disables box 5. Its tick and its setting stay, so switching box 4
    // on again brings back the former choice.
    panel.CheckBox4Click(false);
    EXPECT_EQ(settings.use_speed_warning, "0");
    EXPECT_FALSE(panel.checkBoxEnabled(5));
    EXPECT_TRUE(panel.checkBoxChecked(5));
    EXPECT_EQ(settings.use_speed_limit_changing, "1");
    panel.CheckBox4Click(true);
    EXPECT_TRUE(panel.checkBoxEnabled(5));
    panel.CheckBox5Click(false);
    EXPECT_EQ(settings.use_speed_limit_changing, "0");

    // Check boxes are not part of the fingerprint, so changing them does not enable Save.
    EXPECT_FALSE(panel.button2Enabled());
    EXPECT_EQ(fake.files.writeCount, 0);
    ASSERT_TRUE(config.SaveConfig(settings, accounts).ok);  // as the close does
    const TachoSettings next = Restart();
    EXPECT_EQ(next.use_newshift_time, "1");
    EXPECT_EQ(next.use_speed_limit_changing, "0");
}

TEST_F(SettingsPanelTest, SwitchesFromTheFileShowAfterLoad) {
    fake.files.put("config.cfg", "use_speed_warning=0\r\nuse_newshift_time=yes\r\n");
    TachoSettings loaded;
    // Built before the load on purpose: the panel refers to loaded, so ShowSwitches shows what the
    // load put there later. The callback is a stub, as nothing is saved here.
    SettingsPanel started(loaded, [] { return SaveResult{}; });
    config.LoadConfig(loaded, accounts);
    started.ShowSwitches();
    EXPECT_TRUE(started.checkBoxChecked(1));
    EXPECT_FALSE(started.checkBoxChecked(4));
    EXPECT_FALSE(started.checkBoxEnabled(5));
    // The file has no key for box 5, so it shows its default, checked, although box 4 being off
    // disables it.
    EXPECT_TRUE(started.checkBoxChecked(5));
    EXPECT_EQ(loaded.use_newshift_time, "1");
}

// Edits and boxes are numbered from 1, so 0 is already out of range, as is 9 with eight edits.
TEST_F(SettingsPanelTest, ControlNumbersOutsideTheirRangeAreRefused) {
    EXPECT_THROW(panel.editText(0), std::out_of_range);
    EXPECT_THROW(panel.SetEditText(9, "1"), std::out_of_range);
    EXPECT_THROW((void)panel.checkBoxChecked(-1), std::out_of_range);
}

}  // namespace
}  // namespace drovana
