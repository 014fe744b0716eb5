#include "app/qt/TForm1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolButton>
#include <utility>

#include "app/MainWindow.h"
#include "app/Tachograph.h"
#include "app/qt/DesktopNotice.h"
#include "app/qt/FormBuilder.h"
#include "app/qt/TForm3.h"
#include "app/qt/TForm4.h"
#include "app/qt/TrayIcon.h"

namespace drovana::qt {
namespace {

constexpr int kEscape = 27;

// Arrows, Home, End ... carry no text; X11 gives Delete the DEL character, which types nothing
// either (on Windows it sends no character at all).
bool TypesACharacter(const QKeyEvent& key) {
    return !key.text().isEmpty() && key.text() != QChar(0x7F);
}

// Goes back from FromAnsi for Latin-1 texts only; other characters have no byte here and are lost.
std::string ToAnsi(const QString& text) {
    return text.toLatin1().toStdString();
}

}  // namespace

TForm1::TForm1(Tachograph& tachograph, HotkeyDialog hotkeyDialog, TrayPresent trayPresent,
               Controls controls)
    : QWidget(nullptr),
      tachograph_(tachograph),
      hotkeyDialog_(std::move(hotkeyDialog)),
      trayPresent_(std::move(trayPresent)) {
    BuildWindow(*this, kMainWindow);
    // A new QWidget is of type Window, which is neither Tool nor Dialog, so this first call always
    // sets the flags.
    followTray(trayPresent_());
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);

    RxTrayIcon1 = MakeTrayIcon(this);
    // An XEmbed icon's clicks come from TrayClicks; a status-notifier icon (D-Bus) reports
    // them, made by its host, as activations.
    connect(RxTrayIcon1, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Other reasons, such as a double or a middle click, are left alone.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) {
                    RxTrayIcon1Click(reason == QSystemTrayIcon::Trigger ? Qt::LeftButton
                                                                        : Qt::RightButton);
                }
            });
    qApp->installEventFilter(new TrayClicks(
        &IsXEmbedTrayIcon, [this](Qt::MouseButton button) { RxTrayIcon1Click(button); }, this));

    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(500);
    // A coarse timer may be about 5 percent off, here 25 ms, which lets the system join wake-ups.
    Timer2->setTimerType(Qt::CoarseTimer);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Sets the middle of the window on the middle of the free screen area. With 1920 x 1040
        // free from 0,0 and a window of 400 x 300 this is (959, 519) - (199, 149) = (760, 370). It
        // needs the size from BuildWindow.
        move(screen->availableGeometry().center() - rect().center());
    }
    if (controls == Controls::Now) {
        buildControls();
    }
}

void TForm1::showAtStart() {
    show();  // the map request leaves at once
    // With Controls::Now the constructor has built them already, and a second set must not be
    // added.
    if (!controlsBuilt_) {
        buildControls();
    }
}

// Each step rests on the one before: the children must exist before they can be found, and be
// found before they can be bound or filled. The timer comes last, since a tick writes to the
// labels through pointers that findControls sets.
void TForm1::buildControls() {
    BuildControls(*this, kMainWindow);
    findControls();
    bindSettingsPanel();
    controlsBuilt_ = true;
    refreshFromCore();
    Timer2->start();  // its ticks show on the controls
}

void TForm1::findControls() {
    Label7 = &Child<QLabel>(*this, "Label7");
    Label10 = &Child<QLabel>(*this, "Label10");
    Label11 = &Child<QLabel>(*this, "Label11");
    Label12 = &Child<QLabel>(*this, "Label12");
    Label13 = &Child<QLabel>(*this, "Label13");
    Label14 = &Child<QLabel>(*this, "Label14");
    problemLabel_ = &Child<QLabel>(*this, "SaveProblem");
    Label15 = &Child<QLabel>(*this, "Label15");
    lineLabels_ = {Label10, Label11, Label12, Label13, Label7, Label15};
    for (std::size_t i = 0; i < lineLabels_.size(); ++i) {
        shownLines_[i] = ToAnsi(lineLabels_[i]->text());
    }
    // Key preview: every key of the window reaches eventFilter first.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
}

void TForm1::bindSettingsPanel() {
    for (const std::string_view name : SettingsPanel::controlNames()) {
        const QString control = FromAnsi(name);
        if (auto* edit = findChild<QLineEdit*>(control, Qt::FindDirectChildrenOnly)) {
            connect(edit, &QLineEdit::textChanged, this, [this, name](const QString& text) {
                onControlEvent(name,
                               {.kind = ControlEvent::Kind::TextChanged, .text = ToAnsi(text)});
            });
        } else if (auto* button =
                       findChild<QAbstractButton*>(control, Qt::FindDirectChildrenOnly)) {
            connect(button, &QAbstractButton::clicked, this,
                    [this, name] { onControlEvent(name, {.kind = ControlEvent::Kind::Click}); });
        }
    }
    refreshSettingsPanel();
}

void TForm1::SpeedButton4Click() {
    if (webViewWindow_ == nullptr) {
        webViewWindow_ = new TForm4(tachograph_, this);
    }
    webViewWindow_->show();
    webViewWindow_->raise();
    webViewWindow_->activateWindow();
}

// Every event of a settings panel control goes through here, and so does its redraw.
bool TForm1::onControlEvent(std::string_view control, const ControlEvent& event) {
    const ControlEventOutcome outcome = tachograph_.panel().HandleEvent(control, event);
    if (outcome.redraw) {
        refreshSettingsPanel();
    }
    if (outcome.saved && !outcome.saved->ok) {
        showSaveFailure(outcome.saved->error);
    }
    if (outcome.showHotkeyDialog) {
        hotkeyDialog_().exec();
    }
    if (outcome.showWebViewWindow) {
        SpeedButton4Click();
    }
    return outcome.keyPasses;
}

void TForm1::refreshSettingsPanel() {
    for (const ControlView& view : tachograph_.panel().controlViews()) {
        auto& widget = Child<QWidget>(*this, view.name);
        if (view.text) {
            auto& edit = static_cast<QLineEdit&>(widget);
            const QString text = FromAnsi(*view.text);
            if (edit.text() != text) {
                edit.setText(text);
            }
        }
        if (view.checked) {
            static_cast<QAbstractButton&>(widget).setChecked(*view.checked);
        }
        widget.setEnabled(view.enabled);
    }
}

void TForm1::refreshFromCore() {
    const StatusLines& lines = tachograph_.statusLines();
    showLine(0, lines.label10);
    showLine(1, lines.label11);
    showLine(2, lines.label12);
    showLine(3, lines.label13);
    showLine(4, tachograph_.label7());
    showLine(5, lines.label15);
    Label15->setVisible(lines.label15Visible);
    Label14->setVisible(tachograph_.label14Visible());
    const QString problem = FromAnsi(tachograph_.problem());
    if (problem != problemLabel_->toolTip()) {  // eliding lays the text out: not at every tick
        SetElidedText(*problemLabel_, problem);
    }
    problemLabel_->setVisible(!problem.isEmpty());
    ShowNotices(tachograph_.TakeNotices(), *RxTrayIcon1);
}

// Every tick refreshes the lines, mostly with the texts they already show: those are not
// converted and handed to the label again.
void TForm1::showLine(std::size_t line, const std::string& text) {
    if (shownLines_[line] != text) {
        shownLines_[line] = text;
        lineLabels_[line]->setText(FromAnsi(text));
    }
}

// The message boxes of closeProgram run an event loop of their own in which this timer goes on
// ticking; the flag keeps the core from advancing while it is being closed.
void TForm1::Timer2Timer() {
    if (closing_) {
        return;
    }
    tachograph_.Timer2Timer();
    refreshFromCore();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            FormKeyDown(kEscape);
            return true;
        }
        if (TypesACharacter(*key)) {
            const QByteArray typed = key->text().toLatin1();
            const ControlEvent press{.kind = ControlEvent::Kind::KeyPress,
                                     .key = typed.isEmpty() ? '\0' : typed.front()};
            if (!onControlEvent(ToAnsi(watched->objectName()), press)) {
                return true;
            }
        }
    } else if (event->type() == QEvent::KeyRelease) {
        onControlEvent(ToAnsi(watched->objectName()), {.kind = ControlEvent::Kind::KeyUp});
    }
    return QWidget::eventFilter(watched, event);
}

// The event filter sits on the children only; a key that goes to the form itself arrives here.
void TForm1::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        FormKeyDown(kEscape);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm1::FormKeyDown(int key) {
    if (key == kEscape) {
        hideToTray();
    }
}

// Tool windows stay off the task bar: one is used only while a tray can take the window back.
void TForm1::followTray(bool trayPresent) {
    const Qt::WindowType type = trayPresent ? Qt::Tool : Qt::Dialog;
    // Setting the flags hides the window and may flicker, so it is done only when the type really
    // changes.
    if (windowType() == type) {
        return;
    }
    // Has to be read before setWindowFlags, which leaves the window hidden.
    const bool shown = isVisible();
    // CustomizeWindowHint turns the default decorations off, so only the title and the close box
    // named here remain.
    setWindowFlags(type | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    if (shown) {
        show();
    }
}

void TForm1::hideToTray() {
    // The tray host may have come or gone since the start.
    const bool trayPresent = trayPresent_();
    // Goes before hide(), because it shows a visible window again after changing its type.
    followTray(trayPresent);
    if (trayPresent) {
        RxTrayIcon1->show();
        hide();
    } else {
        // No tray to come back from: stay reachable from the task bar instead.
        showMinimized();
    }
}

// A left click brings the window back and takes the icon away; a right click closes the program
// through closeEvent, with the same questions as the close box.
void TForm1::RxTrayIcon1Click(Qt::MouseButton button) {
    // After the click has been delivered: hiding the icon destroys the widget it came from.
    if (button == Qt::LeftButton) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Brings back a minimised window as well as a hidden one.
                showNormal();
                raise();
                activateWindow();
                RxTrayIcon1->hide();
            },
            Qt::QueuedConnection);
    } else if (button == Qt::RightButton) {
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (closeProgram()) {
        event->accept();
    } else {
        // The user declined or the close did not go through, so the window stays open.
        event->ignore();
    }
}

// Asks the core to close and leaves the program if it agrees. False means that the program goes on
// running.
bool TForm1::closeProgram() {
    // Besides a second request during the questions, this answers the close that quit() itself
    // sends: in Qt 6 it first asks the open windows to close and is called off if one refuses.
    if (closing_) {
        return true;
    }
    closing_ = true;
    // From the tray the window is hidden, and the boxes then stand alone instead of belonging to a
    // window nobody sees.
    QWidget* parent = isVisible() ? this : nullptr;
    const Tachograph::CloseDialogs dialogs{
        [this](const std::string& error) { showSaveFailure(error); },
        [parent](const std::string& question) {
            // No is the default button, so a stray Return does not confirm.
            return QMessageBox::question(parent, FromAnsi(kProgramName), FromAnsi(question),
                                         QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::No) == QMessageBox::Yes;
        },
        [parent](const std::string& text) {
            QMessageBox::critical(parent, FromAnsi(kProgramName), FromAnsi(text));
        }};
    std::string report;
    if (!tachograph_.CloseByUser(dialogs, report)) {
        // Lets the timer tick again and a later close start anew.
        closing_ = false;
        return false;
    }
    SayOnStandardError(report);
    leave();
    return true;
}

// Ends without asking anything, unlike closeProgram. It does nothing when an ending is already
// under way, so the core is not ended twice.
void TForm1::endProgram() {
    if (closing_) {
        return;
    }
    closing_ = true;
    SayOnStandardError(tachograph_.EndForced().report);
    leave();
}

void TForm1::leave() {
    // Takes the icon out of the tray while the event loop still runs.
    RxTrayIcon1->hide();
    QCoreApplication::quit();
}

void TForm1::showSaveFailure(const std::string& error) {
    // Brings the lines and the problem text up to date first, since the message box holds this
    // call until it is dismissed.
    refreshFromCore();
    QMessageBox::critical(isVisible() ? this : nullptr, FromAnsi(kProgramName),
                          FromAnsi(SaveFailureMessage(error)));
}

}  // namespace drovana::qt
