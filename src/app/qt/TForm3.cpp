#include "app/qt/TForm3.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include "app/Tachograph.h"
#include "app/qt/Fonts.h"
#include "app/qt/QtKeyMap.h"

namespace drovana::qt {
namespace {

QString FromAnsi(const std::string& text) {
    return QString::fromLatin1(text);
}

void MakeTopLine(QWidget* parent, const char* name, QRect geometry) {
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(geometry.x(), geometry.y(), geometry.width(), 2);
}

// The recorded-keys field and the 4 pixels below it, where a click clears the field.
const QRect kEdit1ClickArea(16, 32, 289, 25);

}  // namespace

TForm3::TForm3(Tachograph& tachograph, QWidget* parent) : QDialog(parent), tachograph_(tachograph) {
    setObjectName("TForm3");
    setWindowTitle("Hotkeys config");
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(321, 175);
    setFont(DefaultFont());
    setModal(true);
    buildLayout();
}

void TForm3::buildLayout() {
    auto* label1 = new QLabel("Press any keys...", this);
    label1->setObjectName("Label1");
    label1->setGeometry(16, 16, 80, 13);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(16, 32, 289, 21);
    Edit1->setReadOnly(true);
    Edit1->setEnabled(false);
    Edit1->setFocusPolicy(Qt::NoFocus);
    Edit1->setAttribute(Qt::WA_TransparentForMouseEvents);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setText("Clear");
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setGeometry(216, 64, 89, 22);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        tachograph_.recorder().SpeedButton1Click();
        refreshFromRecorder();
    });

    MakeTopLine(this, "Bevel1", {24, 112, 57, 9});
    auto* label2 = new QLabel("... and then save them for ...", this);
    label2->setObjectName("Label2");
    label2->setGeometry(88, 104, 133, 13);
    MakeTopLine(this, "Bevel2", {232, 112, 65, 9});

    Button2 = new QPushButton("Show tachograph info", this);
    Button2->setObjectName("Button2");
    Button2->setGeometry(16, 128, 137, 25);
    Button2->setFocusPolicy(Qt::NoFocus);
    Button2->setAutoDefault(false);
    connect(Button2, &QPushButton::clicked, this, [this] {
        const SaveResult saved = tachograph_.StoreRecordedHotkey();
        refreshFromRecorder();
        if (!saved.ok) {
            QMessageBox::critical(this, "Drovana",
                                  "config.cfg could not be saved:\n" + FromAnsi(saved.error));
        }
    });

    Edit3 = new QLineEdit(this);
    Edit3->setObjectName("Edit3");
    Edit3->setGeometry(168, 128, 137, 21);
    Edit3->setEnabled(false);
    Edit3->setFocusPolicy(Qt::NoFocus);

    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
}

void TForm3::showEvent(QShowEvent* event) {
    tachograph_.recorder().FormShow(tachograph_.settings());
    refreshFromRecorder();
    QDialog::showEvent(event);
}

bool TForm3::eventFilter(QObject* watched, QEvent* event) {
    // Key preview: every key reaches the recorder before any control.
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm3::keyPressEvent(QKeyEvent* event) {
    const int virtualKey = VirtualKeyOf(*event);
    event->accept();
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
    if (kEdit1ClickArea.contains(event->position().toPoint())) {
        tachograph_.recorder().Edit1ImageClick();
        refreshFromRecorder();
    }
    QDialog::mousePressEvent(event);
}

void TForm3::refreshFromRecorder() {
    Edit1->setText(FromAnsi(tachograph_.recorder().Edit1()));
    Edit3->setText(FromAnsi(tachograph_.recorder().Edit3()));
}

}  // namespace drovana::qt
