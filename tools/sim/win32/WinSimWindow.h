#pragma once

#include <windows.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "SimControls.h"

namespace drovana::sim {

// A plain top-level window with a title, standing in for the game window. It lives on a thread
// of its own that pumps its messages, so it answers while the commands wait or read input.
class WinSimWindow final : public SimWindowControls {
public:
    // Shows the window and gives it the focus; nullptr and a reason in `error` on failure.
    static std::unique_ptr<WinSimWindow> Open(std::string_view title, std::string& error);
    WinSimWindow();
    WinSimWindow(const WinSimWindow&) = delete;
    WinSimWindow& operator=(const WinSimWindow&) = delete;
    ~WinSimWindow() override;

    void setTitle(std::string_view title) override;
    void show() override;  // shows it again (if hidden) and gives it the focus
    void focus() override;
    void hide() override;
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
