#include "app/qt/TForm1.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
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

#include "app/Tachograph.h"
#include "app/qt/Fonts.h"
#include "app/qt/TForm3.h"
#include "app/qt/TrayIcon.h"

namespace drovana::qt {
namespace {

constexpr int kEscape = 27;

QString FromAnsi(const std::string& text) {
    return QString::fromLatin1(text);
}
std::string ToAnsi(const QString& text) {
    return text.toLatin1().toStdString();
}

QLabel* MakeLabel(QWidget* parent, const char* name, QRect geometry, const char* caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void MakeBold(QWidget* widget) {
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

// A bevel drawn as its bottom line: the etched line along the lower edge of its rectangle.
void MakeBottomLine(QWidget* parent, const char* name, QRect geometry) {
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(geometry.x(), geometry.bottom() - 1, geometry.width(), 2);
}

QToolButton* MakeSpeedButton(QWidget* parent, const char* name, QRect geometry,
                             const char* caption) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setGeometry(geometry);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, QRect geometry, const char* caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QLabel* MakeStatusPanel(QWidget* bar, const char* name, QRect geometry, const QString& text,
                        Qt::Alignment alignment) {
    auto* panel = new QLabel(text, bar);
    panel->setObjectName(name);
    panel->setGeometry(geometry);
    panel->setAlignment(alignment | Qt::AlignVCenter);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setIndent(2);
    return panel;
}

}  // namespace

TForm1::TForm1(Tachograph& tachograph, TForm3& hotkeyDialog)
    : QWidget(nullptr), tachograph_(tachograph), hotkeyDialog_(hotkeyDialog) {
    setObjectName("TForm1");
    setWindowTitle("Drovana for ETS2/ATS");
    Qt::WindowFlags flags =
        Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    // Without a tray the window must stay reachable from the task bar, which skips tool
    // windows.
    flags |= QSystemTrayIcon::isSystemTrayAvailable() ? Qt::Tool : Qt::Dialog;
    setWindowFlags(flags);
    setFixedSize(361, 484);
    setFont(DefaultFont());
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);

    buildLayout();
    bindSettingsPanel();

    RxTrayIcon1 = MakeTrayIcon(this);
    connect(RxTrayIcon1, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { RxTrayIcon1Activated(reason); });

    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    Timer2->setInterval(500);
    Timer2->setTimerType(Qt::CoarseTimer);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    Timer2->start();

    refreshFromCore();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TForm1::buildLayout() {
    Label7 = MakeLabel(this, "Label7", {16, 24, 329, 13}, "Current game time: ");
    MakeBold(Label7);
    Label10 = MakeLabel(this, "Label10", {16, 48, 329, 13}, "Rest time:");
    Label11 = MakeLabel(this, "Label11", {16, 64, 329, 13}, "Full day drive time:");
    Label12 = MakeLabel(this, "Label12", {16, 88, 329, 13}, "One week drive time:");
    Label13 = MakeLabel(this, "Label13", {16, 104, 329, 13}, "Two weeks drive time:");

    MakeBottomLine(this, "Bevel1", {24, 136, 97, 9});
    QLabel* label8 = MakeLabel(this, "Label8", {128, 136, 105, 13}, "Drive time config");
    MakeBold(label8);
    label8->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    MakeBottomLine(this, "Bevel4", {240, 136, 97, 9});

    const std::array<const char*, 5> captions = {
        "Maximal Full day drive time (minutes):", "Maximal One week drive time (minutes):",
        "Maximal Two weeks drive time (minutes):", "Minimal Full day rest time (minutes):",
        "Minimal One week rest time (minutes):"};
    const std::array<const char*, 5> labelNames = {"Label2", "Label3", "Label4", "Label5",
                                                   "Label6"};
    const std::array<const char*, 5> editNames = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5"};
    const std::array<int, 5> tops = {160, 184, 208, 264, 288};
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        MakeLabel(this, labelNames[i], {16, tops[i], 193, 13}, captions[i]);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(editNames[i]);
        edit->setGeometry(224, tops[i], 121, 21);
        edit->setFont(EditFont());
        edit->setFrame(false);
        edit->setStyleSheet(
            "QLineEdit { border: 1px solid palette(mid); background: palette(base); }");
        edit->setFocusPolicy(Qt::ClickFocus);
        edit->setContextMenuPolicy(Qt::DefaultContextMenu);
        edits_[i] = edit;
    }

    MakeBottomLine(this, "Bevel2", {24, 240, 97, 9});
    QLabel* label9 = MakeLabel(this, "Label9", {128, 240, 105, 13}, "Rest time config");
    MakeBold(label9);
    label9->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    MakeBottomLine(this, "Bevel5", {240, 240, 97, 9});
    MakeBottomLine(this, "Bevel3", {24, 320, 313, 9});

    SpeedButton1 = MakeSpeedButton(this, "SpeedButton1", {16, 344, 81, 25}, "Hotkey config");
    QPalette hotTrack = SpeedButton1->palette();
    hotTrack.setColor(QPalette::ButtonText, QColor(0, 102, 204));
    SpeedButton1->setPalette(hotTrack);
    SpeedButton2 = MakeSpeedButton(this, "SpeedButton2", {104, 344, 81, 25}, "Defaults EU");
    SpeedButton3 = MakeSpeedButton(this, "SpeedButton3", {192, 344, 81, 25}, "Defaults USA");
    Button2 = new QPushButton("Save", this);
    Button2->setObjectName("Button2");
    Button2->setGeometry(280, 344, 65, 25);
    Button2->setFocusPolicy(Qt::NoFocus);
    MakeBold(Button2);
    Button2->setEnabled(false);

    checkBoxes_[0] = MakeCheckBox(this, "CheckBox1", {40, 384, 121, 17}, "Use new shift time");
    checkBoxes_[1] = MakeCheckBox(this, "CheckBox2", {176, 384, 129, 17}, "Use new week time");
    checkBoxes_[2] = MakeCheckBox(this, "CheckBox3", {40, 408, 129, 17}, "Show remaining time");
    checkBoxes_[3] = MakeCheckBox(this, "CheckBox4", {176, 408, 17, 17}, "");
    checkBoxes_[4] = MakeCheckBox(this, "CheckBox5", {192, 408, 121, 17}, "Use speed warning");

    Label14 = MakeLabel(this, "Label14", {16, 432, 329, 13}, "Telemetry is not working!");
    MakeBold(Label14);
    Label14->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette red = Label14->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label14->setPalette(red);
    Label14->hide();

    problemLabel_ = MakeLabel(this, "SaveProblem", {16, 448, 200, 13}, "");
    problemLabel_->setPalette(red);
    problemLabel_->hide();

    Label1 = MakeLabel(this, "Label1", {224, 448, 132, 13}, "Press ESC to hide in tray...");
    Label1->setFont(HintFont());
    Label1->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Label1->setEnabled(false);
    Label1->adjustSize();  // sized to its text, from its left edge

    auto* statusBar = new QWidget(this);
    statusBar->setObjectName("StatusBar1");
    statusBar->setGeometry(0, 465, 361, 19);
    MakeStatusPanel(statusBar, "StatusBar1Panel1", {0, 0, 50, 19}, "v1.7", Qt::AlignHCenter);
    MakeStatusPanel(statusBar, "StatusBar1Panel2", {50, 0, 70, 19}, "", Qt::AlignLeft);
    // The last panel runs to the window's edge, its text right-aligned.
    MakeStatusPanel(statusBar, "StatusBar1Panel3", {120, 0, 241, 19}, "Drive safe, rest well     ",
                    Qt::AlignRight);

    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
}

void TForm1::bindSettingsPanel() {
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        const int edit = static_cast<int>(i) + 1;
        connect(edits_[i], &QLineEdit::textChanged, this, [this, edit](const QString& text) {
            tachograph_.panel().SetEditText(edit, ToAnsi(text));
        });
    }
    connect(Button2, &QPushButton::clicked, this, [this] {
        const SaveResult saved = tachograph_.panel().Button2Click();
        refreshSettingsPanel();
        if (!saved.ok) {
            showSaveFailure(saved.error);
        }
    });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        tachograph_.panel().SpeedButton2Click();
        refreshSettingsPanel();
    });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] {
        tachograph_.panel().SpeedButton3Click();
        refreshSettingsPanel();
    });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { hotkeyDialog_.exec(); });

    using Click = void (SettingsPanel::*)(bool);
    const std::array<Click, 5> clicks = {
        &SettingsPanel::CheckBox1Click, &SettingsPanel::CheckBox2Click,
        &SettingsPanel::CheckBox3Click, &SettingsPanel::CheckBox4Click,
        &SettingsPanel::CheckBox5Click};
    for (std::size_t i = 0; i < checkBoxes_.size(); ++i) {
        connect(checkBoxes_[i], &QCheckBox::clicked, this, [this, click = clicks[i]](bool checked) {
            (tachograph_.panel().*click)(checked);
            refreshSettingsPanel();
        });
    }
    refreshSettingsPanel();
}

void TForm1::refreshSettingsPanel() {
    const SettingsPanel& panel = tachograph_.panel();
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        const QString text = FromAnsi(panel.EditText(static_cast<int>(i) + 1));
        if (edits_[i]->text() != text) {
            edits_[i]->setText(text);
        }
    }
    Button2->setEnabled(panel.Button2Enabled());
    for (std::size_t i = 0; i < checkBoxes_.size(); ++i) {
        const int box = static_cast<int>(i) + 1;
        checkBoxes_[i]->setChecked(panel.CheckBoxChecked(box));
        checkBoxes_[i]->setEnabled(panel.CheckBoxEnabled(box));
    }
}

void TForm1::refreshFromCore() {
    const StatusLines& lines = tachograph_.statusLines();
    Label10->setText(FromAnsi(lines.label10));
    Label11->setText(FromAnsi(lines.label11));
    Label12->setText(FromAnsi(lines.label12));
    Label13->setText(FromAnsi(lines.label13));
    Label7->setText(FromAnsi(tachograph_.label7()));
    Label14->setVisible(tachograph_.label14Visible());
    const QString problem = FromAnsi(tachograph_.problem());
    problemLabel_->setText(problem);
    problemLabel_->setToolTip(problem);
    problemLabel_->setVisible(!problem.isEmpty());
}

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
        const auto edit = std::find(edits_.begin(), edits_.end(), watched);
        if (edit != edits_.end() && !key->text().isEmpty()) {
            const QByteArray typed = key->text().toLatin1();
            if (!SettingsPanel::EditKeyPress(typed.isEmpty() ? '\0' : typed.front())) {
                return true;
            }
        }
    } else if (event->type() == QEvent::KeyRelease &&
               std::find(edits_.begin(), edits_.end(), watched) != edits_.end()) {
        tachograph_.panel().EditKeyUp();
        Button2->setEnabled(tachograph_.panel().Button2Enabled());
    }
    return QWidget::eventFilter(watched, event);
}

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

void TForm1::hideToTray() {
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        RxTrayIcon1->show();
        hide();
    } else {
        // No tray to come back from: stay reachable from the task bar instead.
        showMinimized();
    }
}

void TForm1::RxTrayIcon1Activated(int reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            showNormal();
            raise();
            activateWindow();
            RxTrayIcon1->hide();
            break;
        case QSystemTrayIcon::Context:
            close();
            break;
        default:
            break;
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (closeProgram()) {
        event->accept();
    } else {
        event->ignore();
    }
}

bool TForm1::closeProgram() {
    if (closing_) {
        return true;
    }
    closing_ = true;
    QWidget* parent = isVisible() ? this : nullptr;
    const Tachograph::CloseDialogs dialogs{
        [this](const std::string& error) { showSaveFailure(error); },
        [parent](const std::string& question) {
            return QMessageBox::question(parent, "Drovana", FromAnsi(question),
                                         QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::No) == QMessageBox::Yes;
        },
        [parent](const std::string& text) {
            QMessageBox::critical(parent, "Drovana", FromAnsi(text));
        }};
    std::string report;
    if (!tachograph_.CloseByUser(dialogs, report)) {
        closing_ = false;
        return false;
    }
    SayOnStandardError(report);
    leave();
    return true;
}

void TForm1::endProgram() {
    if (closing_) {
        return;
    }
    closing_ = true;
    SayOnStandardError(tachograph_.EndForced().report);
    leave();
}

void TForm1::leave() {
    RxTrayIcon1->hide();
    QCoreApplication::quit();
}

void TForm1::showSaveFailure(const std::string& error) {
    refreshFromCore();
    QMessageBox::critical(isVisible() ? this : nullptr, "Drovana",
                          "config.cfg could not be saved:\n" + FromAnsi(error));
}

}  // namespace drovana::qt
