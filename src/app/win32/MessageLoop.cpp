/*
 * Fetches and routes one message per handleNext call; run and runUntil repeat it, and a nested
 * runUntil hands WM_QUIT on to the loop around it.
 */
#include "app/win32/MessageLoop.h"

namespace drovana::win32 {

bool MessageLoop::handleNext(int& exitCode) {
    MSG message{};
    const BOOL got = ::GetMessageA(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) {
        // A failed GetMessage (-1) also ends the loop, with exit code 1, since there is then no
        // message to dispatch.
        exitCode = got == 0 ? static_cast<int>(message.wParam) : 1;
        return false;
    }
    if (preview_ && preview_(message)) {
        return true;
    }
    HWND root = ::GetAncestor(message.hwnd, GA_ROOT);
    if (root != nullptr && ::IsDialogMessageA(root, &message)) {
        return true;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
    return true;
}

int MessageLoop::run() {
    int exitCode = 0;
    while (handleNext(exitCode)) {
    }
    return exitCode;
}

bool MessageLoop::runUntil(const std::function<bool()>& done) {
    int exitCode = 0;
    while (!done()) {
        if (!handleNext(exitCode)) {
            ::PostQuitMessage(exitCode);
            return false;
        }
    }
    return true;
}

}  // namespace drovana::win32
