#pragma once

#include <windows.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace drovana::sim {

// A plain top-level window with a title, standing in for the game window. It lives on a thread
// of its own that pumps its messages, so it answers while the commands wait or read input.
class WinSimWindow {
public:
    // Shows the window and gives it the focus; nullptr and a reason in `error` on failure.
    static std::unique_ptr<WinSimWindow> Open(std::string_view title, std::string& error);
    WinSimWindow();
    WinSimWindow(const WinSimWindow&) = delete;
    WinSimWindow& operator=(const WinSimWindow&) = delete;
    ~WinSimWindow();

    void setTitle(std::string_view title);
    void show();  // shows it again (if hidden) and gives it the focus
    void focus();
    void hide();
    HWND handle() const { return window_; }

private:
    void run(std::string title);

    std::mutex mutex_;
    HWND window_ = nullptr;
    DWORD error_ = 0;
    bool started_ = false;
    std::condition_variable startedChanged_;
    std::thread thread_;
};

}  // namespace drovana::sim
