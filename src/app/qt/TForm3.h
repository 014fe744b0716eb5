#pragma once

#include <QDialog>

class QLineEdit;

namespace drovana {
class Tachograph;
class X11KeyLayout;
}  // namespace drovana

namespace drovana::qt {

// The hotkey dialog: records a chord by key names and stores it as the hotkey.
class TForm3 final : public QDialog {
    Q_OBJECT

public:
    // `keyLayout`: the display's layout table, so that keys are recorded as the chord detection
    // sees them; nullptr records by the key events' own symbols (offscreen).
    explicit TForm3(Tachograph& tachograph, X11KeyLayout* keyLayout = nullptr,
                    QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void bindControls();
    bool FormKeyDown(int virtualKey);
    void refreshFromRecorder();

    Tachograph& tachograph_;
    X11KeyLayout* keyLayout_;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit3 = nullptr;
};

}  // namespace drovana::qt
