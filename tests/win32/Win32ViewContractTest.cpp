// The view contract against the Win32 windows, under Wine, with the program's message loop.
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include <stdexcept>

#include "ViewContract.h"
#include "app/HotkeyDialog.h"
#include "app/MainWindow.h"
#include "app/win32/ControlIds.h"
#include "app/win32/FormBuilder.h"
#include "app/win32/Gdi.h"
#include "app/win32/MessageLoop.h"
#include "app/win32/TForm1.h"
#include "app/win32/TForm3.h"
#include "app/win32/TForm4.h"

namespace drovana::contract {
namespace {

// Drives the program's real forms through window messages. Keys are posted and clicks are sent,
// and each is followed by drain(), so the effects they queued are handled before the contract
// looks at the controls.
class Win32Views final : public ViewHarness {
public:
    Win32Views() {
        form1_->show();
        // The main form sees each key first; the hotkey dialog gets it only when the main form has
        // not taken it.
        loop_.setKeyPreview([this](const MSG& message) {
            return form1_->PreviewKey(message) || form3_->PreviewKey(message);
        });
    }

    // BM_CLICK is sent, so the click's handler has run when the call returns; drain() then handles
    // what it posted.
    void click(std::string_view control) override {
        ::SendMessageA(main(control), BM_CLICK, 0, 0);
        drain();
    }
    void type(std::string_view edit, std::string_view keys) override {
        HWND field = main(edit);
        ::SetFocus(field);
        // An empty selection at the end puts the caret behind the existing text, so keys are
        // appended: "12" with "3" typed becomes "123".
        const auto end = static_cast<WPARAM>(::GetWindowTextLengthA(field));
        ::SendMessageA(field, EM_SETSEL, end, static_cast<LPARAM>(end));
        // As from the keyboard: the loop's TranslateMessage makes the character, which reaches
        // the edit before the key is released.
        for (const char key : keys) {
            // The low byte is the virtual key and the high byte the shift state, which is dropped:
            // 'A' gives 0x141 and presses 0x41 without Shift. Pass only characters that need no
            // modifier.
            press(field, static_cast<WPARAM>(::VkKeyScanA(key) & 0xFF));
        }
    }
    void pressEscape(std::string_view control) override { press(main(control), VK_ESCAPE); }
    std::string text(std::string_view control) override { return win32::WindowText(main(control)); }
    bool checked(std::string_view control) override {
        return ::SendMessageA(main(control), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    bool enabled(std::string_view control) override {
        return ::IsWindowEnabled(main(control)) != FALSE;
    }
    // False also when the control itself is visible but its form is hidden.
    bool shown(std::string_view control) override {
        return ::IsWindowVisible(main(control)) != FALSE;
    }
    // A minimized window still counts as visible to Windows, hence the second check.
    bool onScreen() override {
        return ::IsWindowVisible(form1_->handle()) != FALSE &&
               ::IsIconic(form1_->handle()) == FALSE;
    }
    // Sent straight to the form, so a test need not wait for a real timer.
    void tick() override { ::SendMessageA(form1_->handle(), WM_TIMER, 2, 0); }

    void openHotkeyDialog() override {
        form3_->ShowOver(form1_->handle());
        drain();
    }
    void pressInHotkeyDialog(const std::vector<int>& virtualKeys) override {
        for (const int key : virtualKeys) {
            press(form3_->handle(), static_cast<WPARAM>(key));
        }
    }
    std::string hotkeyDialogText(std::string_view control) override {
        return win32::WindowText(::GetDlgItem(form3_->handle(), dialogControls_.id(control)));
    }
    bool hotkeyDialogShown() override { return ::IsWindowVisible(form3_->handle()) != FALSE; }

private:
    HWND main(std::string_view control) const {
        HWND found = ::GetDlgItem(form1_->handle(), mainControls_.id(control));
        // An unknown control fails the test by name here; otherwise messages would go to a null
        // window and the queries would quietly read as false or empty.
        if (found == nullptr) {
            throw std::out_of_range("no control " + std::string(control));
        }
        return found;
    }
    // Only posted messages pass through the loop with its key preview and TranslateMessage; a sent
    // one would go directly to the window procedure.
    void press(HWND target, WPARAM virtualKey) {
        ::PostMessageA(target, WM_KEYDOWN, virtualKey, 0);
        drain();
        ::PostMessageA(target, WM_KEYUP, virtualKey, 0);
        drain();
    }
    // Every message posted so far goes through the program's loop and key preview.
    void drain() {
        // The peek leaves the message in the queue for the loop to take; the loop stops once
        // nothing is pending, which includes paint and timer messages.
        loop_.runUntil([] {
            MSG next{};
            return ::PeekMessageA(&next, nullptr, 0, 0, PM_NOREMOVE) == FALSE;
        });
    }

    static bool InitCommonControls() {
        INITCOMMONCONTROLSEX common{sizeof(common), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
        return ::InitCommonControlsEx(&common) != FALSE;
    }

    // Members are initialized in the order of declaration, so this has to stay ahead of the forms,
    // whose controls may need the registered classes.
    bool commonControls_ = InitCommonControls();
    HINSTANCE instance_ = ::GetModuleHandleA(nullptr);
    win32::MessageLoop loop_;
    win32::FormControls mainControls_{kMainWindow, win32::kForm1FirstControl};
    win32::FormControls dialogControls_{kHotkeyDialog, win32::kForm3FirstControl};
    std::unique_ptr<win32::TForm3> form3_ = std::make_unique<win32::TForm3>(instance_, tacho);
    std::unique_ptr<win32::TForm4> form4_ = std::make_unique<win32::TForm4>(instance_, tacho);
    // Declared last because it is given references to the loop and both other forms; it is
    // therefore also destroyed first, while they still exist.
    std::unique_ptr<win32::TForm1> form1_ =
        std::make_unique<win32::TForm1>(instance_, tacho, *form3_, *form4_, loop_);
};

DROVANA_CONTRACT_FOR(ViewContract, ViewHarness, AdapterOf<ViewHarness, Win32Views>("Win32"));

}  // namespace
}  // namespace drovana::contract
