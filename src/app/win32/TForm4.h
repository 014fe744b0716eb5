#pragma once

#include <windows.h>

#include <string>

#include "app/QrModules.h"
#include "app/win32/FormBuilder.h"
#include "app/win32/Gdi.h"

namespace drovana {
class Tachograph;
}

namespace drovana::win32 {

class MessageLoop;

// The second screen: turns the page for a phone or tablet on and off, shows its address and QR
// code, and makes a new link.
class TForm4 {
public:
    TForm4(HINSTANCE instance, Tachograph& tachograph);
    TForm4(const TForm4&) = delete;
    TForm4& operator=(const TForm4&) = delete;
    ~TForm4();

    HWND handle() const { return window_; }

    // Shows the window over `owner`, which takes no input until it is closed.
    void ShowModal(HWND owner, MessageLoop& loop);

private:
    template <typename Form>
    friend LRESULT CALLBACK FormWindowProc(HWND, UINT, WPARAM, LPARAM);
    void attach(HWND window) { window_ = window; }
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    void CheckBox1Click();
    void Button1Click();
    void refreshFromCore();
    void paintCode(HDC dc) const;
    HWND control(std::string_view name) const { return ::GetDlgItem(window_, controls_.id(name)); }

    Tachograph& tachograph_;
    FormControls controls_;
    FormScale scale_;
    HWND window_ = nullptr;
    std::string shownLink_;
    QrModules code_;
};

}  // namespace drovana::win32
