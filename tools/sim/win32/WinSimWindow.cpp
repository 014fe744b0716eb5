/*
 * Keeps a simple window on a thread of its own and lets other threads control it. Open starts that
 * thread and blocks until run has reported, under the mutex, whether the window exists; then it
 * shows it. Windows delivers a window's messages to the thread that created it, so run both
 * creates the window and pumps its messages. The destructor posts WM_QUIT to end the loop and
 * joins the thread.
 */
#include "WinSimWindow.h"

namespace drovana::sim {
namespace {

constexpr const char* kWindowClass = "DrovanaSimGameWindow";

LRESULT CALLBACK GameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        return 0;  // the game window goes when the simulator ends, not before
    }
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

void RegisterGameWindowClass() {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = GameWindowProc;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.hbrBackground = ::GetSysColorBrush(COLOR_APPWORKSPACE);
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassExA(&windowClass);  // fails harmlessly when already registered
}

}  // namespace

WinSimWindow::WinSimWindow() = default;

std::unique_ptr<WinSimWindow> WinSimWindow::Open(std::string_view title, std::string& error) {
    auto window = std::make_unique<WinSimWindow>();
    // The thread gets a raw pointer, which stays valid because the destructor joins before the
    // object goes.
    window->thread_ = std::thread([w = window.get(), t = std::string(title)] { w->run(t); });
    std::unique_lock lock(window->mutex_);
    // The predicate covers a thread that reports before this wait begins, as well as spurious
    // wake-ups.
    window->startedChanged_.wait(lock, [&] { return window->started_; });
    if (window->window_ == nullptr) {
        error = "cannot create the game window: error " + std::to_string(window->error_);
        lock.unlock();
        return nullptr;
    }
    lock.unlock();
    window->show();
    return window;
}

void WinSimWindow::run(std::string title) {
    RegisterGameWindowClass();
    // The style lacks WS_VISIBLE, so the window stays hidden until Open calls show().
    HWND window =
        ::CreateWindowExA(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, 40, 40, 640, 400,
                          nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    {
        const std::lock_guard lock(mutex_);
        window_ = window;
        // The last error is kept per thread, so it has to be fetched here and handed to Open.
        error_ = ::GetLastError();
        started_ = true;
    }
    startedChanged_.notify_all();
    if (window == nullptr) {
        return;
    }
    MSG message;
    // GetMessageA gives 0 for WM_QUIT and -1 on an error; both end the loop.
    while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
}

WinSimWindow::~WinSimWindow() {
    if (window_ != nullptr) {
        // The window is destroyed with its thread, which ends its message loop on WM_QUIT.
        ::PostThreadMessageA(::GetWindowThreadProcessId(window_, nullptr), WM_QUIT, 0, 0);
    }
    // False for an object constructed directly and not through Open.
    if (thread_.joinable()) {
        thread_.join();
    }
}

void WinSimWindow::setTitle(std::string_view title) {
    // A string_view need not end in a null character, which SetWindowTextA relies on.
    const std::string text(title);
    ::SetWindowTextA(window_, text.c_str());
}

void WinSimWindow::show() {
    ::ShowWindow(window_, SW_SHOW);
    focus();
}

void WinSimWindow::focus() {
    // A hidden window is left alone: focus after hide does not bring it back.
    if (::IsWindowVisible(window_)) {
        ::SetForegroundWindow(window_);
    }
}

void WinSimWindow::hide() {
    ::ShowWindow(window_, SW_HIDE);
}

}  // namespace drovana::sim
