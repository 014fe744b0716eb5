/*
 * Drives the Qt windows with synthetic keys and mouse clicks and checks what the widgets then show
 * and, for the hotkey, what reaches the settings and the fake files. The cases edit a limit, build
 * the main window late, press Escape while the tray comes and goes, make saves fail, and record a
 * chord in the hotkey dialog. Where a test ticks the core or calls its panel directly, it calls
 * refreshFromCore before it reads a label.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <vector>

#include "ViewsFixture.h"

namespace drovana::qt {
namespace {

using ViewsTest = ViewsFixture;

// A key as the X11 platform delivers it: Delete carries the DEL character there.
void PressAsOnX11(QWidget* widget, Qt::Key key) {
    if (key != Qt::Key_Delete) {
        QTest::keyClick(widget, key);
        return;
    }
    // The text is passed explicitly, so an edit that filters typed characters meets a Delete that
    // carries one although it types none.
    const QString del(QChar(0x7F));
    QTest::sendKeyEvent(QTest::Press, widget, key, del, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, key, del, Qt::NoModifier);
}

// One row: keys to press and the state they must leave. Save is expected enabled just in the rows
// whose text ends as something other than the "540" they began with.
struct NoCharacterKeysCase {
    const char* name;
    std::vector<Qt::Key> keys;  // pressed in "540" with the cursor at its end
    QString text;
    bool saveEnabled;
};
// In TypedDigitDeletedAgain, Home and 1 give "1540", Left puts the cursor before the 1 and Delete
// takes it out, so the text is "540" again and there is nothing to save.
const NoCharacterKeysCase kNoCharacterKeysCases[] = {
    {.name = "HomeThenDelete",
     .keys = {Qt::Key_Home, Qt::Key_Delete},
     .text = "40",
     .saveEnabled = true},
    {.name = "LeftThenDelete",
     .keys = {Qt::Key_Left, Qt::Key_Delete},
     .text = "54",
     .saveEnabled = true},
    {.name = "DeleteAtTheEnd", .keys = {Qt::Key_Delete}, .text = "540", .saveEnabled = false},
    {.name = "TypedDigitDeletedAgain",
     .keys = {Qt::Key_Home, Qt::Key_1, Qt::Key_Left, Qt::Key_Delete},
     .text = "540",
     .saveEnabled = false},
    {.name = "EndThenBackspace",
     .keys = {Qt::Key_Home, Qt::Key_End, Qt::Key_Backspace},
     .text = "54",
     .saveEnabled = true},
};

TEST_F(ViewsTest, KeysThatTypeNoCharacterReachTheEditsAndSaveFollows) {
    auto* edit1 = Control<QLineEdit>(*form1, "Edit1");
    auto* save = Control<QPushButton>(*form1, "Button2");
    edit1->setFocus();
    for (const NoCharacterKeysCase& row : kNoCharacterKeysCases) {
        SCOPED_TRACE(row.name);
        // setText replaces what the row before left and puts the cursor at the end, which the rows
        // without Home count on.
        edit1->setText("540");
        for (Qt::Key key : row.keys) {
            PressAsOnX11(edit1, key);
        }
        EXPECT_EQ(edit1->text(), row.text);
        EXPECT_EQ(save->isEnabled(), row.saveEnabled);
    }
}

// The program's start shows the window before it builds the controls; the window it ends with is
// the one built at once, control for control and pixel for pixel.
TEST_F(ViewsTest, WindowShownBeforeItsControlsEndsAsTheOneBuiltAtOnce) {
    TForm1 later(
        tacho, [this]() -> TForm3& { return *form3; }, &QSystemTrayIcon::isSystemTrayAvailable,
        TForm1::Controls::Later);
    // Nothing may exist before the start, or the comparison below would not test the late
    // building.
    EXPECT_TRUE(later.findChildren<QWidget*>().isEmpty());
    later.showAtStart();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&later));

    // Controls are paired by index, so both windows have to create and nest theirs in the same
    // order, not merely have the same set.
    const QList<QWidget*> expected = form1->findChildren<QWidget*>();
    const QList<QWidget*> built = later.findChildren<QWidget*>();
    // Fatal, because the loop indexes both lists by the size of one.
    ASSERT_EQ(built.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i]->objectName().toStdString());
        EXPECT_EQ(built[i]->objectName(), expected[i]->objectName());
        EXPECT_STREQ(built[i]->metaObject()->className(), expected[i]->metaObject()->className());
        EXPECT_EQ(built[i]->geometry(), expected[i]->geometry());
        EXPECT_EQ(built[i]->isVisible(), expected[i]->isVisible());
        EXPECT_EQ(built[i]->isEnabled(), expected[i]->isEnabled());
    }
    // Two equal windows could still be equally wrong, so one label known to be shown and one known
    // to be hidden are checked by name.
    EXPECT_TRUE(Control<QLabel>(later, "Label10")->isVisible());
    EXPECT_FALSE(Control<QLabel>(later, "Label14")->isVisible());
    EXPECT_EQ(later.grab().toImage(), form1->grab().toImage());
}

// A tray host that goes away after the start must not leave Esc to hide a tool window, which
// task bars do not list, where nothing can bring it back.
TEST_F(ViewsTest, EscapeFollowsTheTraysPresence) {
    // The window asks through a lambda that holds this variable by reference, so changing it later
    // acts as a tray coming or going.
    bool trayPresent = true;
    TForm1 window(
        tacho, [this]() -> TForm3& { return *form3; }, [&] { return trayPresent; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowType(), Qt::Tool);

    // Without a tray, Escape has to minimise instead of hide, and the window has to stop being a
    // tool window so that a task bar can list it.
    trayPresent = false;
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_NE(window.windowType(), Qt::Tool);
    EXPECT_TRUE(window.isMinimized());
    EXPECT_FALSE(window.isHidden());

    // The change must work in both directions: with the tray back, the same key makes it a tool
    // window again and hides it, leaving the icon as the way back.
    trayPresent = true;
    window.showNormal();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(window.windowType(), Qt::Tool);
    EXPECT_TRUE(window.isHidden());
    EXPECT_TRUE(window.trayIcon().isVisible());
}

TEST_F(ViewsTest, FailedPeriodicSaveShowsANoteUntilASaveSucceeds) {
    auto* note = Control<QLabel>(*form1, "SaveProblem");
    fake.showGameWindow();
    fake.setTelemetry({.flag = 1, .clock = 100, .speed = 0.0F, .limit = 0.0F});
    fake.files.failWrites = true;
    // Six counting ticks bring the periodic save, which fails here.
    for (int tick = 0; tick < 6; ++tick) {
        tacho.Timer2Timer();
    }
    form1->refreshFromCore();
    EXPECT_TRUE(note->isVisible());
    // One prefix, cut to the label's width; the whole text in the tooltip.
    const QString whole = "Saving failed: config.cfg: No space left on device";
    EXPECT_EQ(note->toolTip(), whole);
    // The label ends in an ellipsis (U+2026). With that one character chopped off, the rest must
    // be a true beginning of the whole message.
    EXPECT_TRUE(note->text().endsWith(QChar(0x2026))) << note->text().toStdString();
    EXPECT_TRUE(whole.startsWith(note->text().chopped(1)));
    EXPECT_LE(note->fontMetrics().horizontalAdvance(note->text()), note->width());

    fake.files.failWrites = false;
    // The note goes only with a save that succeeds, so the ticks have to reach the next periodic
    // one.
    for (int tick = 0; tick < 6; ++tick) {
        tacho.Timer2Timer();
    }
    form1->refreshFromCore();
    EXPECT_FALSE(note->isVisible());
}

// Whether some pixel of the widget as drawn is clearly red.
bool DrawsRed(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The bounds leave out the pale edge pixels of smoothed text: (255, 0, 0) counts,
            // (255, 128, 128) does not.
            if (pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(ViewsTest, TelemetryWarningAndSaveFailureNoteAreDrawnInRed) {
    fake.showGameWindow();
    fake.files.failWrites = true;
    tacho.Timer2Timer();  // no telemetry block
    // A save asked for by button fails at once, so the note appears without waiting for the
    // periodic save.
    EXPECT_FALSE(tacho.panel().Button2Click().ok);
    form1->refreshFromCore();
    for (const char* name : {"Label14", "SaveProblem"}) {
        SCOPED_TRACE(name);
        auto* label = Control<QLabel>(*form1, name);
        ASSERT_TRUE(label->isVisible());
        EXPECT_TRUE(DrawsRed(*label));
    }
    // The counter-check: an ordinary label must not pass, or DrawsRed would prove nothing about
    // the other two.
    EXPECT_FALSE(DrawsRed(*Control<QLabel>(*form1, "Label10")));
}

TEST_F(ViewsTest, HotkeyDialogRecordsCtrlF12AndStoresTheCodes) {
    form3->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form3.get()));
    auto* edit1 = Control<QLineEdit>(*form3, "Edit1");
    auto* edit3 = Control<QLineEdit>(*form3, "Edit3");
    EXPECT_EQ(edit1->text(), "");
    EXPECT_EQ(edit3->text(), "[F12]");

    // Each click also releases its key, so the field has to keep keys after they are let go.
    // Control comes again after F12 and must not be added twice.
    QTest::keyClick(form3.get(), Qt::Key_Control);
    QTest::keyClick(form3.get(), Qt::Key_F12, Qt::ControlModifier);
    QTest::keyClick(form3.get(), Qt::Key_Control);
    EXPECT_EQ(edit1->text(), "[Ctrl][F12]");

    QTest::mouseClick(Control<QPushButton>(*form3, "Button2"), Qt::LeftButton);
    // Stored as virtual-key codes in the order recorded: 17 for Ctrl, 123 for F12.
    EXPECT_EQ(tacho.settings().hotkey_tacho, "[17][123]");
    EXPECT_EQ(edit3->text(), "[Ctrl][F12]");
    ASSERT_NE(fake.files.find("config.cfg"), nullptr);
    EXPECT_NE(fake.files.find("config.cfg")->find("hotkey_tacho=[17][123]\r\n"), std::string::npos);

    // Only the left button clears the field.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        // The click goes to the dialog itself at a fixed point, not to Edit1, so the dialog's own
        // mouse handling is what is tested.
        QTest::mouseClick(form3.get(), button, Qt::NoModifier, QPoint(100, 55));
        EXPECT_EQ(edit1->text(), "[Ctrl][F12]");
    }
    QTest::mouseClick(form3.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 55));
    EXPECT_EQ(edit1->text(), "");

    // Escape is both recorded and the key that closes. Button2 was not pressed, so the chord
    // stored before must stay.
    QTest::keyClick(form3.get(), Qt::Key_Shift);
    QTest::keyClick(form3.get(), Qt::Key_Escape);
    EXPECT_EQ(edit1->text(), "[Shift][Esc]");
    EXPECT_FALSE(form3->isVisible());
    EXPECT_EQ(tacho.settings().hotkey_tacho, "[17][123]");
}

}  // namespace
}  // namespace drovana::qt
