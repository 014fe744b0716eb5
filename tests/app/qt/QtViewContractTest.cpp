// The view contract against the Qt windows, offscreen.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <array>
#include <memory>
#include <utility>

#include "ViewContract.h"
#include "app/qt/FormBuilder.h"
#include "app/qt/TForm1.h"
#include "app/qt/TForm3.h"

namespace drovana::contract {
namespace {

// Gives the text back as Latin-1 bytes, one per character, so characters outside Latin-1 do not
// survive. A widget that is neither label, edit nor button gives an empty text.
std::string TextOf(const QWidget& widget) {
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        text = label->text();
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
        text = edit->text();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        text = button->text();
    }
    return text.toLatin1().toStdString();
}

// The keys the cases press, from their virtual-key codes.
Qt::Key QtKeyOf(int virtualKey) {
    // A case that presses another key needs a new pair here, and the array's length raised with
    // it.
    constexpr std::array<std::pair<int, Qt::Key>, 7> kKeys = {{{9, Qt::Key_Tab},
                                                               {13, Qt::Key_Return},
                                                               {16, Qt::Key_Shift},
                                                               {17, Qt::Key_Control},
                                                               {27, Qt::Key_Escape},
                                                               {32, Qt::Key_Space},
                                                               {123, Qt::Key_F12}}};
    for (const auto& [code, key] : kKeys) {
        if (code == virtualKey) {
            return key;
        }
    }
    // Marks the test as failed but lets it go on; the caller then presses Key_unknown.
    ADD_FAILURE() << "no Qt key for virtual key " << virtualKey;
    return Qt::Key_unknown;
}

// Carries out the contract's steps on real Qt windows by simulated mouse and key events, so the
// forms' own handlers run as they would for a player. Controls are named as in the window
// descriptions, and both forms share the harness's tacho.
class QtViews final : public ViewHarness {
public:
    QtViews() {
        form1_.show();
        if (!QTest::qWaitForWindowExposed(&form1_)) {
            // GoogleTest's ASSERT macros cannot be used in a constructor, so an exception stops
            // the case here.
            throw std::runtime_error("the main window was never exposed");
        }
    }

    void click(std::string_view control) override {
        QTest::mouseClick(&widget(form1_, control), Qt::LeftButton);
    }
    // Keys are added after the text already there, and '\b' takes away the last character: "\b5"
    // typed into 12 gives 15, unless the form's handlers step in. Each key is sent by itself, so
    // those handlers see every step.
    void type(std::string_view edit, std::string_view keys) override {
        // The cast is not checked at run time, so the name must be that of a line edit.
        auto& field = static_cast<QLineEdit&>(widget(form1_, edit));
        field.setFocus();
        // False moves the cursor without selecting; with a selection the first key would replace
        // the old text.
        field.end(false);
        for (const char key : keys) {
            if (key == '\b') {
                QTest::keyClick(&field, Qt::Key_Backspace);
            } else {
                QTest::keyClicks(&field, QString(QChar::fromLatin1(key)));
            }
        }
    }
    void pressEscape(std::string_view control) override {
        QWidget& target = widget(form1_, control);
        target.setFocus();
        QTest::keyClick(&target, Qt::Key_Escape);
    }
    std::string text(std::string_view control) override { return TextOf(widget(form1_, control)); }
    bool checked(std::string_view control) override {
        return static_cast<QAbstractButton&>(widget(form1_, control)).isChecked();
    }
    bool enabled(std::string_view control) override { return widget(form1_, control).isEnabled(); }
    bool shown(std::string_view control) override { return widget(form1_, control).isVisible(); }
    // Qt still calls a minimised window visible, so both have to be asked.
    bool onScreen() override { return form1_.isVisible() && !form1_.isMinimized(); }
    // Does one round by hand. The core goes first: refreshed before it, the window would show the
    // figures of the round before.
    void tick() override {
        tacho.Timer2Timer();
        form1_.refreshFromCore();
    }

    void openHotkeyDialog() override {
        form3_.show();
        if (!QTest::qWaitForWindowExposed(&form3_)) {
            ADD_FAILURE() << "the hotkey dialog was never exposed";
        }
    }
    // The keys go to the dialog itself, each pressed and released before the next. A Shift or
    // Control in the list is therefore a key of its own and is not held down for the ones after
    // it.
    void pressInHotkeyDialog(const std::vector<int>& virtualKeys) override {
        for (const int key : virtualKeys) {
            QTest::keyClick(&form3_, QtKeyOf(key));
        }
    }
    std::string hotkeyDialogText(std::string_view control) override {
        return TextOf(widget(form3_, control));
    }
    bool hotkeyDialogShown() override { return form3_.isVisible(); }

private:
    // Throws on an unknown name, so a misspelt control ends the case with that name in the message
    // instead of a null access.
    static QWidget& widget(QWidget& form, std::string_view name) {
        auto* found = form.findChild<QWidget*>(qt::FromAnsi(name));
        if (found == nullptr) {
            throw std::out_of_range("no widget " + std::string(name));
        }
        return *found;
    }

    // form1_ gets a function that hands out form3_, so form3_ is declared first: it is built
    // before the main window and destroyed after it.
    qt::TForm3 form3_{tacho};
    qt::TForm1 form1_{tacho, [this]() -> qt::TForm3& { return form3_; }};
};

DROVANA_CONTRACT_FOR(ViewContract, ViewHarness, AdapterOf<ViewHarness, QtViews>("Qt"));

}  // namespace
}  // namespace drovana::contract
