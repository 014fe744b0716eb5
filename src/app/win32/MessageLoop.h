#pragma once

#include <windows.h>

#include <functional>

namespace drovana::win32 {

// The program's message loop. Every message first goes to the key preview (the forms' key
// handlers, before any control sees the key), then to IsDialogMessage, TranslateMessage and
// DispatchMessage.
class MessageLoop {
public:
    // True when the preview has handled the message, which then goes no further.
    using KeyPreview = std::function<bool(const MSG&)>;

    void setKeyPreview(KeyPreview preview) { preview_ = std::move(preview); }

    // Runs until WM_QUIT; returns its exit code.
    int run();

    // Runs until `done` is true (a modal window closed). False when WM_QUIT came first; the quit
    // is posted again for the outer loop.
    bool runUntil(const std::function<bool()>& done);

private:
    // False on WM_QUIT.
    bool handleNext(int& exitCode);

    KeyPreview preview_;
};

}  // namespace drovana::win32
