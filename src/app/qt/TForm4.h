#pragma once

#include <QDialog>

#include "app/QrModules.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace drovana {
class Tachograph;
}

namespace drovana::qt {

// The second screen: turns the page for a phone or tablet on and off, shows its address and QR
// code, and makes a new link.
class TForm4 final : public QDialog {
    Q_OBJECT

public:
    explicit TForm4(Tachograph& tachograph, QWidget* parent = nullptr);

    void refreshFromCore();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void CheckBox1Click(bool checked);
    void Button1Click();

    Tachograph& tachograph_;
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label3 = nullptr;
    std::string shownLink_;
    QrModules code_;
};

}  // namespace drovana::qt
