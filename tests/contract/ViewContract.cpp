// The behaviour both views share: the same cases against the Qt and the Win32 windows.
#include "ViewContract.h"

#include <stdexcept>

#include "app/MainWindow.h"

namespace drovana::contract {

// Runs before the constructor of any derived harness, so a view built there finds a core already
// started. It throws because a gtest ASSERT returns from its function and cannot be used in a
// constructor.
ViewHarness::ViewHarness() {
    if (tacho.FormCreate() != Tachograph::StartResult::Started) {
        throw std::runtime_error("the fake's instance guard refused the start");
    }
}

namespace {

// Virtual-key codes, the form pressInHotkeyDialog takes.
constexpr int kTab = 9;
constexpr int kReturn = 13;
constexpr int kShift = 16;
constexpr int kEscape = 27;
constexpr int kSpace = 32;

// Needs no view and so runs once, not per adapter: it only checks that the names the panel uses
// can be looked up in the window description.
TEST(ViewContractSupport, EveryPanelControlIsInTheMainWindow) {
    for (const std::string_view name : SettingsPanel::controlNames()) {
        EXPECT_NO_THROW(FindControl(kMainWindow, name)) << name;
    }
}

TEST_P(ViewContract, EditsTakeDigitsAndBackspaceOnlyAndSaveFollowsTheFingerprint) {
    ViewHarness& view = harness();
    ASSERT_FALSE(view.enabled("Button2"));

    // Typing goes to the end of "540". Of these six characters only the 1 may pass, which gives
    // "5401".
    view.type("Edit1", "1a-. x");
    EXPECT_EQ(view.text("Edit1"), "5401");
    EXPECT_TRUE(view.enabled("Button2"));

    // Back at the saved value, Save goes off again: it follows the difference from what is saved,
    // not the fact that something was typed.
    view.type("Edit1", "\b");
    EXPECT_EQ(view.text("Edit1"), "540");
    EXPECT_FALSE(view.enabled("Button2"));

    view.type("Edit1", "9");
    view.click("Button2");
    EXPECT_EQ(view.tacho.settings().max_driving_time, 5409);
    EXPECT_FALSE(view.enabled("Button2"));
    const std::string* saved = view.fake.files.find("config.cfg");
    ASSERT_NE(saved, nullptr);
    EXPECT_NE(saved->find("max_driving_time=5409\r\n"), std::string::npos);
}

TEST_P(ViewContract, PresetsFillTheEditsAndTakeEffectAtOnce) {
    ViewHarness& view = harness();
    // This preset equals the settings the program starts with, so choosing it leaves nothing to
    // save.
    view.click("SpeedButton2");
    EXPECT_FALSE(view.enabled("Button2"));

    view.click("SpeedButton3");
    EXPECT_EQ(view.text("Edit1"), "840");
    EXPECT_EQ(view.text("Edit5"), "2040");
    EXPECT_TRUE(view.enabled("Button2"));
    // The core already works with the new limits while the file is untouched; Button2 is enabled
    // because the two now differ.
    EXPECT_EQ(view.tacho.settings().max_twoweek_driving_time, 7200);
    EXPECT_EQ(view.fake.files.writeCount, 0);
}

TEST_P(ViewContract, SpeedLimitBoxIsEnabledOnlyWhileTheSpeedWarningBoxIsChecked) {
    ViewHarness& view = harness();
    ASSERT_TRUE(view.checked("CheckBox4"));
    ASSERT_TRUE(view.enabled("CheckBox5"));

    view.click("CheckBox4");
    EXPECT_FALSE(view.checked("CheckBox4"));
    EXPECT_FALSE(view.enabled("CheckBox5"));
    // Being disabled does not uncheck the box or clear its setting, so the user's choice is still
    // there when CheckBox4 is checked again.
    EXPECT_TRUE(view.checked("CheckBox5"));
    EXPECT_EQ(view.tacho.settings().use_speed_warning, "0");
    EXPECT_EQ(view.tacho.settings().use_speed_limit_changing, "1");

    view.click("CheckBox4");
    EXPECT_TRUE(view.enabled("CheckBox5"));
    EXPECT_EQ(view.tacho.settings().use_speed_warning, "1");
}

TEST_P(ViewContract, EveryCheckBoxSetsItsSwitchWithoutSaving) {
    ViewHarness& view = harness();
    for (const PanelSwitchBox& box : kPanelSwitchBoxes) {
        SCOPED_TRACE(std::string(box.name));
        const bool before = view.checked(box.name);
        view.click(box.name);
        EXPECT_EQ(view.checked(box.name), !before);
        EXPECT_EQ(view.tacho.settings().*box.flag, before ? "0" : "1");
        // Clicked back before the next box: CheckBox4 left unchecked would keep CheckBox5
        // disabled, and the final check on Button2 needs every switch at its first value.
        view.click(box.name);
    }
    EXPECT_EQ(view.fake.files.writeCount, 0);
    EXPECT_FALSE(view.enabled("Button2"));
}

TEST_P(ViewContract, EscapeFromAnEditTakesTheWindowOffTheScreen) {
    ViewHarness& view = harness();
    ASSERT_TRUE(view.onScreen());
    view.pressEscape("Edit4");
    // Hidden and minimised both count as off the screen, so a view may do either.
    EXPECT_FALSE(view.onScreen());
    EXPECT_EQ(view.text("Edit4"), "660");
}

TEST_P(ViewContract, StatusLinesAndGameLinkLinesShowTheCore) {
    ViewHarness& view = harness();
    // The limits are minutes shown as hours: 660 gives 11:00, and 5400 gives 90:00.
    EXPECT_EQ(view.text("Label10"), "Rest time: 0:00 (11:00)");
    EXPECT_EQ(view.text("Label13"), "Two weeks drive time: 0:00 (90:00)");
    EXPECT_FALSE(view.shown("Label14"));

    // A game window without telemetry is what brings the warning; before it there was no game to
    // miss.
    view.fake.showGameWindow();
    view.tick();
    EXPECT_TRUE(view.shown("Label14"));
    EXPECT_EQ(view.text("Label14"), "Telemetry is not working!");

    // The first reading only sets the starting point. The second is 30 minutes later at speed, so
    // 0:30 is booked, and minute 130 reads as Monday 02:10 of week 1.
    view.fake.setTelemetry({.flag = 1, .clock = 100, .speed = 50.0F, .limit = 0.0F});
    view.tick();
    view.fake.setTelemetry({.flag = 1, .clock = 130, .speed = 50.0F, .limit = 0.0F});
    view.tick();
    view.tick();  // the status lines show the accounts of the tick before
    EXPECT_FALSE(view.shown("Label14"));
    EXPECT_EQ(view.text("Label7"), "Current game time: wk 1, Mon 02:10");
    EXPECT_EQ(view.text("Label11"), "Full day drive time: 0:30 (9:00)");
}

TEST_P(ViewContract, BreakSwitchShowsTheBreakLineAndItsEditsSaveWithTheOthers) {
    ViewHarness& view = harness();
    EXPECT_FALSE(view.checked("CheckBox6"));
    EXPECT_FALSE(view.shown("Label15"));
    EXPECT_EQ(view.text("Edit6"), "270");

    // The click alone sets the switch; the tick is what lets the window show the line, with 270
    // minutes as 4:30.
    view.click("CheckBox6");
    view.tick();
    EXPECT_EQ(view.tacho.settings().use_break_time, "1");
    EXPECT_TRUE(view.shown("Label15"));
    EXPECT_EQ(view.text("Label15"), "Break drive time: 0:00 (4:30)");

    view.click("SpeedButton3");
    EXPECT_EQ(view.text("Edit6"), "480");
    EXPECT_EQ(view.text("Edit8"), "0");
    // Backspace takes the last digit away and 5 replaces it, which makes the value 35.
    view.type("Edit7", "\b5");
    EXPECT_TRUE(view.enabled("Button2"));
    view.click("Button2");
    EXPECT_EQ(view.tacho.settings().break_time, 35);
    // The line takes the preset's 480 minutes as its new limit, 8:00, at the next tick.
    view.tick();
    EXPECT_EQ(view.text("Label15"), "Break drive time: 0:00 (8:00)");

    view.click("CheckBox6");
    view.tick();
    EXPECT_FALSE(view.shown("Label15"));
}

TEST_P(ViewContract, FailedPeriodicSaveShowsANoteUntilASaveSucceeds) {
    ViewHarness& view = harness();
    view.fake.showGameWindow();
    view.fake.setTelemetry({.flag = 1, .clock = 100, .speed = 0.0F, .limit = 0.0F});
    view.fake.files.failWrites = true;
    // The save is tried on the sixth counting tick, so fewer would not bring the failure.
    for (int tick = 0; tick < 6; ++tick) {
        view.tick();
    }
    EXPECT_TRUE(view.shown("SaveProblem"));

    view.fake.files.failWrites = false;
    for (int tick = 0; tick < 6; ++tick) {
        view.tick();
    }
    EXPECT_FALSE(view.shown("SaveProblem"));
}

// Keys that move the focus, press a default button or click a focused one elsewhere are
// recorded here like any other, and do nothing else.
TEST_P(ViewContract, HotkeyDialogRecordsTabReturnAndSpaceAndStaysOpen) {
    ViewHarness& view = harness();
    view.openHotkeyDialog();
    EXPECT_EQ(view.hotkeyDialogText("Edit1"), "");
    EXPECT_EQ(view.hotkeyDialogText("Edit3"), "[F12]");
    view.pressInHotkeyDialog({kTab, kReturn, kSpace});
    EXPECT_EQ(view.hotkeyDialogText("Edit1"), "[Tab][Return][Space]");
    EXPECT_TRUE(view.hotkeyDialogShown());
    // Recording alone changes neither the settings nor the file.
    EXPECT_EQ(view.tacho.settings().hotkey_tacho, "[123]");
    EXPECT_EQ(view.fake.files.writeCount, 0);
}

TEST_P(ViewContract, HotkeyDialogRecordsEscapeAndClosesWithoutStoring) {
    ViewHarness& view = harness();
    view.openHotkeyDialog();
    // Escape has to come last, since it closes the dialog. The text is read afterwards from the
    // closed dialog, which shows that the key was recorded first.
    view.pressInHotkeyDialog({kShift, kEscape});
    EXPECT_EQ(view.hotkeyDialogText("Edit1"), "[Shift][Esc]");
    EXPECT_FALSE(view.hotkeyDialogShown());
    EXPECT_EQ(view.tacho.settings().hotkey_tacho, "[123]");
}

}  // namespace
}  // namespace drovana::contract
