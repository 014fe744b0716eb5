/*
 * Feeds the dialog's key presses and clicks to the Tachograph's recorder and shows the recorder's
 * two texts in the line edits. The recorder holds the state: each handler calls it first and
 * refreshFromRecorder() after, so the fields never lead. Keys pass from the event filter through
 * keyPressEvent() to FormKeyDown(), which also closes the dialog when the recorder asks for it.
 */
#include "app/qt/TForm3.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include "app/HotkeyDialog.h"
#include "app/Messages.h"
#include "app/Tachograph.h"
#include "app/qt/FormBuilder.h"
#include "app/qt/QtKeyMap.h"

namespace drovana::qt {
namespace {

QRect Edit1ClickArea() {
    return ToRect(FindControl(kHotkeyDialog, "Edit1Image").place);
}

}  // namespace

TForm3::TForm3(Tachograph& tachograph, X11KeyLayout* keyLayout, QWidget* parent)
    : QDialog(parent), tachograph_(tachograph), keyLayout_(keyLayout) {
    BuildForm(*this, kHotkeyDialog);
    // CustomizeWindowHint drops the default title bar buttons, leaving just the title and the
    // close button named here.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    bindControls();
}

void TForm3::bindControls() {
    Edit1 = &Child<QLineEdit>(*this, "Edit1");
    Edit3 = &Child<QLineEdit>(*this, "Edit3");
    connect(&Child<QToolButton>(*this, "SpeedButton1"), &QToolButton::clicked, this, [this] {
        tachograph_.recorder().SpeedButton1Click();
        refreshFromRecorder();
    });
    connect(&Child<QPushButton>(*this, "Button2"), &QPushButton::clicked, this, [this] {
        const SaveResult saved = tachograph_.StoreRecordedHotkey();
        refreshFromRecorder();
        if (!saved.ok) {
            QMessageBox::critical(this, FromAnsi(kProgramName),
                                  FromAnsi(SaveFailureMessage(saved.error)));
        }
    });
    // A key event goes to the focused child first, so the filter has to sit on each of them. This
    // runs after BuildForm(); a child added later would not be covered.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
}

void TForm3::showEvent(QShowEvent* event) {
    // The dialog may be shown many times, so the recorder gets the current settings at each show,
    // before the fields are filled.
    tachograph_.recorder().FormShow(tachograph_.settings());
    refreshFromRecorder();
    QDialog::showEvent(event);
}

bool TForm3::eventFilter(QObject* watched, QEvent* event) {
    // Key preview: every key reaches the recorder before any control.
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        // Stopping the event here keeps Space from pressing a focused button and letters from
        // being typed into the edits.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm3::keyPressEvent(QKeyEvent* event) {
    const int virtualKey = VirtualKeyOf(*event, keyLayout_);
    event->accept();
    // A key without a virtual key gives 0 and is dropped, though accepted, so it does not travel
    // on to a parent.
    if (virtualKey != 0) {
        FormKeyDown(virtualKey);
    }
}

bool TForm3::FormKeyDown(int virtualKey) {
    const KeyDownResult result = tachograph_.recorder().FormKeyDown(virtualKey);
    refreshFromRecorder();
    if (result.closeDialog) {
        reject();
    }
    return result.consumeKey;
}

void TForm3::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton &&
        Edit1ClickArea().contains(event->position().toPoint())) {
        tachograph_.recorder().Edit1ImageClick();
        refreshFromRecorder();
    }
    QDialog::mousePressEvent(event);
}

void TForm3::refreshFromRecorder() {
    Edit1->setText(FromAnsi(tachograph_.recorder().edit1()));
    Edit3->setText(FromAnsi(tachograph_.recorder().edit3()));
}

}  // namespace drovana::qt
