// The widgets of both windows against their descriptions: kind, place, caption, look and
// start state, control by control.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "ViewsFixture.h"

#include "app/HotkeyDialog.h"
#include "app/MainWindow.h"
#include "app/WebViewWindow.h"
#include "app/qt/Fonts.h"
#include "app/qt/FormBuilder.h"
#include "app/qt/TForm4.h"

namespace drovana::qt {
namespace {

// The QAbstractButton branch covers push buttons, tool buttons and check boxes alike. Any other
// widget gives an empty caption, so edits and the status bar need their own treatment in
// ExpectCaption.
QString CaptionOf(const QWidget& widget) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        return button->text();
    }
    return {};
}

bool IsOfKind(const QWidget& widget, ControlKind kind) {
    switch (kind) {
        case ControlKind::Label:
            return qobject_cast<const QLabel*>(&widget) != nullptr;
        case ControlKind::BottomLine:
        case ControlKind::TopLine: {
            // QLabel is a QFrame too, so the cast alone proves little; the HLine shape tells a
            // line from a label.
            const auto* frame = qobject_cast<const QFrame*>(&widget);
            return frame != nullptr && frame->frameShape() == QFrame::HLine;
        }
        case ControlKind::Edit:
            return qobject_cast<const QLineEdit*>(&widget) != nullptr;
        case ControlKind::FlatButton: {
            const auto* button = qobject_cast<const QToolButton*>(&widget);
            // A tool button looks flat only with autoRaise, so without it the widget does not
            // count as this kind.
            return button != nullptr && button->autoRaise();
        }
        case ControlKind::PushButton:
            return qobject_cast<const QPushButton*>(&widget) != nullptr;
        case ControlKind::CheckBox:
            return qobject_cast<const QCheckBox*>(&widget) != nullptr;
        case ControlKind::StatusBar:
            // The panels are labels inside the bar. Their number, texts and places are checked in
            // StatusBarPanelsRunToTheWindowsEdge.
            return widget.findChildren<QLabel*>().size() > 0;
        case ControlKind::ClickArea:
            // A click area has no widget of its own, so no widget can be of this kind.
            // ExpectBuiltAsDescribed skips these controls before it gets here.
            break;
    }
    return false;
}

Qt::Alignment HorizontalAlignment(const QWidget& widget) {
    const auto* label = qobject_cast<const QLabel*>(&widget);
    // The mask drops the vertical part, which the descriptions do not give; without it a
    // vertically centred label would never equal Expected.
    return label == nullptr ? Qt::AlignLeft : label->alignment() & Qt::AlignHorizontal_Mask;
}

Qt::Alignment Expected(Align align) {
    return align == Align::Centre  ? Qt::AlignHCenter
           : align == Align::Right ? Qt::AlignRight
                                   : Qt::AlignLeft;
}

QString FamilyOf(Face face) {
    return face == Face::Mono   ? EditFont().family()
           : face == Face::Hint ? HintFont().family()
                                : DefaultFont().family();
}

// Compares the place in one of three ways, as not every control fills its described rectangle:
// lines keep to one edge, controls sized to their text take their own width, and the others must
// match exactly.
void ExpectPlace(const QWidget& widget, const ControlDescription& control) {
    const QRect place = ToRect(control.place);
    const QRect actual = widget.geometry();
    if (control.kind == ControlKind::BottomLine || control.kind == ControlKind::TopLine) {
        // The etched line runs along one edge of the described rectangle.
        EXPECT_EQ(actual.left(), place.left());
        EXPECT_EQ(actual.width(), place.width());
        // QRect::bottom() is the last row inside the rectangle: with top 10 and height 20 it is
        // 29. The widget's last row must be that same one, however thick the line is drawn.
        EXPECT_EQ(control.kind == ControlKind::BottomLine ? actual.bottom() : actual.top(),
                  control.kind == ControlKind::BottomLine ? place.bottom() : place.top());
    } else if (control.look.sizedToText) {
        // Only the corner comes from the description here. The width depends on the installed
        // font, so it is held against the widget's own size hint.
        EXPECT_EQ(actual.topLeft(), place.topLeft());
        EXPECT_EQ(actual.width(), widget.sizeHint().width());
    } else {
        EXPECT_EQ(actual, place);
    }
}

// A flat edit: a line of one pixel in the mid colour around the base colour.
void ExpectThinLine(QWidget& edit) {
    const QImage image = edit.grab().toImage();
    const QColor line = edit.palette().color(QPalette::Mid);
    const int right = image.width() - 1;
    const int bottom = image.height() - 1;
    // The middle of each side, away from the corners.
    for (const QPoint edge : {QPoint(0, bottom / 2), QPoint(right, bottom / 2),
                              QPoint(right / 2, 0), QPoint(right / 2, bottom)}) {
        EXPECT_EQ(image.pixelColor(edge).name(), line.name()) << edge.x() << "," << edge.y();
    }
    // Two pixels in from the right edge, which is past a line of one pixel. A thicker border would
    // still show the mid colour here.
    EXPECT_EQ(image.pixelColor(right - 2, bottom / 2).name(),
              edit.palette().color(QPalette::Base).name());
}

// Font and weight are checked for every control, alignment for labels only, and colour only where
// the description asks for a special one.
void ExpectLook(const QWidget& widget, const ControlDescription& control) {
    EXPECT_EQ(widget.font().bold(), control.look.bold);
    EXPECT_EQ(widget.font().family(), FamilyOf(control.look.face));
    if (control.kind == ControlKind::Label) {
        EXPECT_EQ(HorizontalAlignment(widget), Expected(control.look.align));
    }
    if (control.look.colour == Colour::Red) {
        EXPECT_EQ(widget.palette().color(widget.foregroundRole()).name(), "#ff0000");
    }
    // The hot-tracking colour depends on the palette in use, so no fixed value can be expected; it
    // must merely differ from the parent's text colour.
    if (control.look.colour == Colour::HotTracking) {
        EXPECT_NE(widget.palette().color(widget.foregroundRole()),
                  widget.parentWidget()->palette().color(widget.foregroundRole()));
    }
}

// Labels the program fills at start keep their caption as the beginning of their text.
void ExpectCaption(const QWidget& widget, const ControlDescription& control) {
    const QString caption = FromAnsi(control.caption);
    if (control.kind == ControlKind::Label) {
        EXPECT_TRUE(CaptionOf(widget).startsWith(caption)) << CaptionOf(widget).toStdString();
    } else if (control.kind != ControlKind::Edit && control.kind != ControlKind::StatusBar) {
        // Etched lines come here too. CaptionOf gives them an empty text, so their description
        // must not have a caption.
        EXPECT_EQ(CaptionOf(widget), caption);
    }
}

void ExpectStart(const QWidget& form, const QWidget& widget, const ControlDescription& control) {
    // isVisibleTo asks whether the widget would be seen if the form were shown, so the result does
    // not depend on the form being on screen.
    EXPECT_EQ(widget.isVisibleTo(&form), control.start.shown);
    EXPECT_EQ(widget.isEnabled(), control.start.enabled);
    // Only the Tab bit is tested, so a control may still take the focus by a click.
    EXPECT_EQ(widget.focusPolicy() & Qt::TabFocus, 0) << "takes part in tab navigation";
    if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
        EXPECT_EQ(edit->isReadOnly(), control.start.readOnly);
    }
}

// Finds each widget by its object name, which must equal the control's name in the description. A
// renamed widget therefore shows up as missing.
void ExpectBuiltAsDescribed(const QWidget& form, const WindowDescription& window) {
    EXPECT_EQ(form.objectName(), FromAnsi(window.name));
    EXPECT_EQ(form.windowTitle(), FromAnsi(window.caption));
    EXPECT_EQ(form.size(), QSize(window.clientWidth, window.clientHeight));
    for (const ControlDescription& control : window.controls) {
        SCOPED_TRACE(std::string(window.name) + "." + std::string(control.name));
        if (control.kind == ControlKind::ClickArea) {
            continue;  // the form itself takes those clicks
        }
        const auto* widget = form.findChild<QWidget*>(FromAnsi(control.name));
        // Leaves the whole function, not just this round of the loop: after a missing widget the
        // controls that follow are not checked.
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(IsOfKind(*widget, control.kind));
        ExpectPlace(*widget, control);
        ExpectLook(*widget, control);
        ExpectCaption(*widget, control);
        ExpectStart(form, *widget, control);
    }
}

using DescriptionTest = ViewsFixture;

TEST_F(DescriptionTest, MainWindowIsBuiltAsDescribed) {
    ExpectBuiltAsDescribed(*form1, kMainWindow);
}

TEST_F(DescriptionTest, FlatEditsAreDrawnWithAThinLine) {
    for (const ControlDescription& control : kMainWindow.controls) {
        if (control.kind == ControlKind::Edit && control.look.flat) {
            SCOPED_TRACE(std::string(control.name));
            ExpectThinLine(Child<QLineEdit>(*form1, control.name));
        }
    }
}

// The fonts are asked for by a family that is there, so that Qt need not search for one, and
// without fallback fonts, so each must hold every character the program's texts can have.
TEST_F(DescriptionTest, WindowFontsAreInstalledAndHoldAllOfLatin1) {
    const QStringList installed = QFontDatabase::families();
    for (const QFont& font : {DefaultFont(), EditFont(), HintFont()}) {
        SCOPED_TRACE(font.family().toStdString());
        EXPECT_TRUE(installed.contains(font.family()));
        // QFontInfo names the font Qt really uses, which differs from the one asked for when Qt
        // had to put another in its place.
        EXPECT_EQ(QFontInfo(font).family(), font.family());
        const QFontMetrics metrics(font);
        for (char32_t character = 0x20; character <= 0xFF; ++character) {
            // Leaves out 0x7F to 0x9F, which are control characters and have no glyph to look for.
            if (character < 0x7F || character >= 0xA0) {
                EXPECT_TRUE(metrics.inFontUcs4(character)) << static_cast<unsigned>(character);
            }
        }
    }
}

TEST_F(DescriptionTest, HotkeyDialogIsBuiltAsDescribed) {
    form3->show();
    // Qt finishes a widget's styling and layout when it is shown, so places and fonts are compared
    // only after that.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form3.get()));
    ExpectBuiltAsDescribed(*form3, kHotkeyDialog);
}

TEST_F(DescriptionTest, WebViewWindowIsBuiltAsDescribed) {
    TForm4 form4(tacho);
    form4.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form4));
    ExpectBuiltAsDescribed(form4, kWebViewWindow);
}

TEST_F(DescriptionTest, StatusBarPanelsRunToTheWindowsEdge) {
    // findChildren gives direct children in the order they were added, so label i belongs to panel
    // i as long as the bar adds them from left to right.
    const auto panels = Child<QWidget>(*form1, "StatusBar1").findChildren<QLabel*>();
    ASSERT_EQ(static_cast<std::size_t>(panels.size()), kStatusBar1Panels.size());
    int left = 0;
    for (std::size_t i = 0; i < kStatusBar1Panels.size(); ++i) {
        SCOPED_TRACE(i);
        const StatusPanel& panel = kStatusBar1Panels[i];
        const QLabel& label = *panels[static_cast<qsizetype>(i)];
        EXPECT_EQ(label.text(), FromAnsi(panel.text));
        EXPECT_EQ(label.alignment() & Qt::AlignHorizontal_Mask, Expected(panel.align));
        // Each panel must begin where the one before it ended. Together with the last check this
        // leaves no gap or overlap over the window's whole width.
        EXPECT_EQ(label.x(), left);
        left += label.width();
    }
    EXPECT_EQ(left, kMainWindow.clientWidth);
}

// The rows show how FromAnsi chooses: bytes that form valid UTF-8 are read as such, and otherwise
// the text is taken as Latin-1. In "caf\xE9 \xB0" the E9 would begin a three-byte character but a
// space follows, so it is shown as Latin-1; a lone C3 is likewise.
TEST(FromAnsiTest, ShowsLatin1TextsAndTheSystemsUtf8Texts) {
    struct Case {
        const char* what;
        std::string_view bytes;
        const char16_t* shown;
    };
    // The French text is split before its last e because a hex escape takes in every hex digit
    // that follows, and e is one.
    const Case cases[] = {
        {.what = "ascii",
         .bytes = "Saving config.cfg failed",
         .shown = u"Saving config.cfg failed"},
        {.what = "latin-1 byte", .bytes = "caf\xE9 \xB0", .shown = u"caf\u00E9 \u00B0"},
        {.what = "reason in French",
         .bytes = "Permission non accord\xC3\xA9"
                  "e",
         .shown = u"Permission non accord\u00E9e"},
        {.what = "path in Cyrillic",
         .bytes = "/home/\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD",
         .shown = u"/home/\u0438\u0432\u0430\u043D"},
        {.what = "cut UTF-8 sequence", .bytes = "\xC3", .shown = u"\u00C3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromAnsi(c.bytes), QString::fromUtf16(c.shown)) << c.what;
    }
}

}  // namespace
}  // namespace drovana::qt
