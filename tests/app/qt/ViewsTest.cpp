#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "ViewsFixture.h"

namespace drovana::qt {
namespace {

using ViewsTest = ViewsFixture;

TEST_F(ViewsTest, EditsTakeDigitsAndBackspaceOnlyAndSaveFollowsTheFingerprint) {
    auto* edit1 = Control<QLineEdit>(*form1, "Edit1");
    auto* save = Control<QPushButton>(*form1, "Button2");
    edit1->setFocus();
    edit1->end(false);
    ASSERT_FALSE(save->isEnabled());

    QTest::keyClicks(edit1, "1a-. x");
    EXPECT_EQ(edit1->text(), "5401");
    EXPECT_TRUE(save->isEnabled());

    QTest::keyClick(edit1, Qt::Key_Backspace);
    EXPECT_EQ(edit1->text(), "540");
    EXPECT_FALSE(save->isEnabled());

    QTest::keyClicks(edit1, "9");
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(tacho.settings().max_driving_time, 5409);
    EXPECT_FALSE(save->isEnabled());
    ASSERT_NE(fake.files.find("config.cfg"), nullptr);
    EXPECT_NE(fake.files.find("config.cfg")->find("max_driving_time=5409\r\n"), std::string::npos);
}

TEST_F(ViewsTest, PresetsFillTheEditsAndTakeEffectAtOnce) {
    auto* save = Control<QPushButton>(*form1, "Button2");
    QTest::mouseClick(Control<QToolButton>(*form1, "SpeedButton2"), Qt::LeftButton);
    EXPECT_FALSE(save->isEnabled());

    QTest::mouseClick(Control<QToolButton>(*form1, "SpeedButton3"), Qt::LeftButton);
    EXPECT_EQ(Control<QLineEdit>(*form1, "Edit1")->text(), "840");
    EXPECT_EQ(Control<QLineEdit>(*form1, "Edit5")->text(), "2040");
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(tacho.settings().max_twoweek_driving_time, 7200);
    EXPECT_EQ(fake.files.writeCount, 0);
}

TEST_F(ViewsTest, SpeedLimitBoxIsEnabledOnlyWhileTheSpeedWarningBoxIsChecked) {
    auto* box4 = Control<QCheckBox>(*form1, "CheckBox4");
    auto* box5 = Control<QCheckBox>(*form1, "CheckBox5");
    ASSERT_TRUE(box4->isChecked());
    ASSERT_TRUE(box5->isEnabled());

    QTest::mouseClick(box4, Qt::LeftButton);
    EXPECT_FALSE(box5->isEnabled());
    EXPECT_TRUE(box5->isChecked());
    EXPECT_EQ(tacho.settings().use_speed_warning, "0");
    EXPECT_EQ(tacho.settings().use_speed_limit_changing, "1");

    QTest::mouseClick(box4, Qt::LeftButton);
    EXPECT_TRUE(box5->isEnabled());
    EXPECT_EQ(tacho.settings().use_speed_warning, "1");
}

TEST_F(ViewsTest, EscapeFromAnEditLeavesTheScreen) {
    auto* edit4 = Control<QLineEdit>(*form1, "Edit4");
    edit4->setFocus();
    QTest::keyClick(edit4, Qt::Key_Escape);
    // Without a tray (offscreen), the window is minimised instead of hidden.
    EXPECT_TRUE(form1->isMinimized());
    EXPECT_FALSE(form1->isHidden());
    EXPECT_EQ(edit4->text(), "660");
}

TEST_F(ViewsTest, StatusLinesAndGameLinkLinesShowTheCore) {
    EXPECT_EQ(Control<QLabel>(*form1, "Label10")->text(), "Rest time: 0:00 (11:00)");
    EXPECT_EQ(Control<QLabel>(*form1, "Label13")->text(), "Two weeks drive time: 0:00 (90:00)");
    auto* label14 = Control<QLabel>(*form1, "Label14");
    EXPECT_FALSE(label14->isVisible());

    fake.showGameWindow();
    tacho.Timer2Timer();
    form1->refreshFromCore();
    EXPECT_TRUE(label14->isVisible());
    EXPECT_EQ(label14->text(), "Telemetry is not working!");
}

TEST_F(ViewsTest, FailedPeriodicSaveShowsANoteUntilASaveSucceeds) {
    auto* note = Control<QLabel>(*form1, "SaveProblem");
    fake.showGameWindow();
    fake.setTelemetry(1, 100, 0.0F, 0.0F);
    fake.files.failWrites = true;
    for (int tick = 0; tick < 6; ++tick) {
        tacho.Timer2Timer();
    }
    form1->refreshFromCore();
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().startsWith("Saving failed"));

    fake.files.failWrites = false;
    for (int tick = 0; tick < 6; ++tick) {
        tacho.Timer2Timer();
    }
    form1->refreshFromCore();
    EXPECT_FALSE(note->isVisible());
}

TEST_F(ViewsTest, HotkeyDialogRecordsCtrlF12AndStoresTheCodes) {
    form3->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form3.get()));
    auto* edit1 = Control<QLineEdit>(*form3, "Edit1");
    auto* edit3 = Control<QLineEdit>(*form3, "Edit3");
    EXPECT_EQ(edit1->text(), "");
    EXPECT_EQ(edit3->text(), "[F12]");

    QTest::keyClick(form3.get(), Qt::Key_Control);
    QTest::keyClick(form3.get(), Qt::Key_F12, Qt::ControlModifier);
    QTest::keyClick(form3.get(), Qt::Key_Control);
    EXPECT_EQ(edit1->text(), "[Ctrl][F12]");

    QTest::mouseClick(Control<QPushButton>(*form3, "Button2"), Qt::LeftButton);
    EXPECT_EQ(tacho.settings().hotkey_tacho, "[17][123]");
    EXPECT_EQ(edit3->text(), "[Ctrl][F12]");
    ASSERT_NE(fake.files.find("config.cfg"), nullptr);
    EXPECT_NE(fake.files.find("config.cfg")->find("hotkey_tacho=[17][123]\r\n"), std::string::npos);

    QTest::mouseClick(form3.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 55));
    EXPECT_EQ(edit1->text(), "");

    QTest::keyClick(form3.get(), Qt::Key_Shift);
    QTest::keyClick(form3.get(), Qt::Key_Escape);
    EXPECT_EQ(edit1->text(), "[Shift][Esc]");
    EXPECT_FALSE(form3->isVisible());
    EXPECT_EQ(tacho.settings().hotkey_tacho, "[17][123]");
}

}  // namespace
}  // namespace drovana::qt
