#include "app/qt/TForm4.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include "app/Tachograph.h"
#include "app/WebViewWindow.h"
#include "app/qt/FormBuilder.h"

namespace drovana::qt {

TForm4::TForm4(Tachograph& tachograph, QWidget* parent) : QDialog(parent), tachograph_(tachograph) {
    BuildForm(*this, kWebViewWindow);
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    CheckBox1 = &Child<QCheckBox>(*this, "CheckBox1");
    Edit1 = &Child<QLineEdit>(*this, "Edit1");
    Label3 = &Child<QLabel>(*this, "Label3");
    // The address is there to be selected and copied.
    Edit1->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    connect(CheckBox1, &QCheckBox::clicked, this, &TForm4::CheckBox1Click);
    connect(&Child<QPushButton>(*this, "Button1"), &QPushButton::clicked, this,
            &TForm4::Button1Click);
}

void TForm4::showEvent(QShowEvent* event) {
    refreshFromCore();
    QDialog::showEvent(event);
}

void TForm4::CheckBox1Click(bool checked) {
    tachograph_.SwitchWebView(checked);
    refreshFromCore();
}

void TForm4::Button1Click() {
    tachograph_.RenewWebToken();
    refreshFromCore();
}

void TForm4::refreshFromCore() {
    CheckBox1->setChecked(tachograph_.webViewOn());
    const std::string link = tachograph_.webViewLink();
    if (link != shownLink_) {
        shownLink_ = link;
        Edit1->setText(FromAnsi(link));
        Edit1->setCursorPosition(0);  // the address from its start
        code_ = EncodeQr(link);
        update();
    }
    Child<QPushButton>(*this, "Button1").setEnabled(tachograph_.webViewServing());
    const QString problem = FromAnsi(tachograph_.webViewProblem());
    SetElidedText(*Label3, problem);
    Label3->setVisible(!problem.isEmpty());
}

// Dark modules on white with a quiet zone of four modules, as readers expect.
void TForm4::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (shownLink_.empty() || code_.size == 0) {
        return;
    }
    const QRect area = ToRect(FindControl(kWebViewWindow, "QrCode1").place);
    const int modules = code_.size + 8;
    const int scale = std::max(1, std::min(area.width(), area.height()) / modules);
    const int side = scale * modules;
    const QPoint origin(area.left() + (area.width() - side) / 2,
                        area.top() + (area.height() - side) / 2);
    QPainter painter(this);
    painter.fillRect(QRect(origin, QSize(side, side)), Qt::white);
    for (int y = 0; y < code_.size; ++y) {
        for (int x = 0; x < code_.size; ++x) {
            if (code_.at(x, y)) {
                painter.fillRect(origin.x() + (x + 4) * scale, origin.y() + (y + 4) * scale, scale,
                                 scale, Qt::black);
            }
        }
    }
}

}  // namespace drovana::qt
