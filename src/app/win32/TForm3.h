#pragma once

#include <windows.h>

#include "app/win32/FormBuilder.h"
#include "app/win32/Gdi.h"

namespace drovana {
class Tachograph;
}

namespace drovana::win32 {

class MessageLoop;

// The hotkey dialog: records a chord by key names and stores it as the hotkey.
class TForm3 {
public:
    TForm3(HINSTANCE instance, Tachograph& tachograph);
    TForm3(const TForm3&) = delete;
    TForm3& operator=(const TForm3&) = delete;
    ~TForm3();

    HWND handle() const { return window_; }

    // Shows the dialog over `owner`, which takes no input until the dialog is closed.
    void ShowModal(HWND owner, MessageLoop& loop);
    // The first half of ShowModal: the dialog shown over `owner`, which takes no input
    // meanwhile; returns at once.
    void ShowOver(HWND owner);

    // The dialog's key preview: every key-down on the dialog reaches FormKeyDown before any
    // control. True when the key goes no further (Esc, Alt).
    bool PreviewKey(const MSG& message);

private:
    template <typename Form>
    friend LRESULT CALLBACK FormWindowProc(HWND, UINT, WPARAM, LPARAM);
    void attach(HWND window) { window_ = window; }
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    void FormShow();
    bool FormKeyDown(int virtualKey);
    void close();
    void refreshFromRecorder();
    HWND control(std::string_view name) const { return ::GetDlgItem(window_, controls_.id(name)); }

    Tachograph& tachograph_;
    FormControls controls_;
    FormScale scale_;
    HWND window_ = nullptr;
};

}  // namespace drovana::win32
