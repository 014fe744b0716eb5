#pragma once

#include <QSystemTrayIcon>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <string_view>

class QLabel;
class QTimer;

namespace drovana {
class Tachograph;
struct ControlEvent;
}  // namespace drovana

namespace drovana::qt {

class TForm3;
class TForm4;

// The main window: status lines, settings panel, game-link lines, and the tray icon it hides
// into. Every rule lives in the Tachograph; this class binds widgets to it.
class TForm1 final : public QWidget {
    Q_OBJECT

public:
    // Whether a system tray is there to hide into; asked again at every Esc.
    using TrayPresent = std::function<bool()>;
    // The hotkey dialog, asked for at each "Hotkey config" click: it need not exist before.
    using HotkeyDialog = std::function<TForm3&()>;

    // Later: the controls are built by showAtStart(), after the window has been shown.
    enum class Controls { Now, Later };

    TForm1(Tachograph& tachograph, HotkeyDialog hotkeyDialog,
           TrayPresent trayPresent = &QSystemTrayIcon::isSystemTrayAvailable,
           Controls controls = Controls::Now);

    // Shows the window, then builds its controls (Controls::Later) while the window manager
    // maps it. The controls need the fonts, whose set-up is most of the start; the first paint,
    // in the event loop, draws them all.
    void showAtStart();

    // The user's close: runs the close order; false (and the window stays as it was) when
    // saving failed, unless the user then chose to quit without saving.
    bool closeProgram();
    // A signal or the end of the session: ends even when saving fails (the rescue copy, named on
    // standard error, then holds the accounts).
    void endProgram();
    void hideToTray();
    void refreshFromCore();

    QSystemTrayIcon& trayIcon() { return *RxTrayIcon1; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void findControls();
    void bindSettingsPanel();
    void Timer2Timer();
    void FormKeyDown(int key);
    void followTray(bool trayPresent);
    void RxTrayIcon1Click(Qt::MouseButton button);
    // Hands the event to the settings panel and does what it asks; false when a typed
    // character is not to reach the control.
    bool onControlEvent(std::string_view control, const ControlEvent& event);
    void refreshSettingsPanel();
    void showLine(std::size_t line, const std::string& text);
    void showSaveFailure(const std::string& error);
    void SpeedButton4Click();
    void leave();

    Tachograph& tachograph_;
    HotkeyDialog hotkeyDialog_;
    TForm4* webViewWindow_ = nullptr;  // made at the first "Second screen" click
    TrayPresent trayPresent_;
    bool closing_ = false;
    bool controlsBuilt_ = false;

    QLabel* Label7 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* problemLabel_ = nullptr;
    // Label10 to Label13, then Label7 and Label15, and the text each shows.
    std::array<QLabel*, 6> lineLabels_{};
    std::array<std::string, 6> shownLines_;
    QTimer* Timer2 = nullptr;
    QSystemTrayIcon* RxTrayIcon1 = nullptr;
};

}  // namespace drovana::qt
