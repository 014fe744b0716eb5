#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "SimControls.h"

struct _XDisplay;

namespace drovana::sim {

// A plain X11 top-level window with a title, standing in for the game window. It takes the
// focus with and without a window manager.
class SimWindow final : public SimWindowControls {
public:
    // Opens its own connection to `displayName` (empty: $DISPLAY), shows the window and gives it
    // the focus. nullptr and a reason in `error` when there is no display.
    static std::unique_ptr<SimWindow> Open(std::string_view title, const std::string& displayName,
                                           std::string& error);
    SimWindow(const SimWindow&) = delete;
    SimWindow& operator=(const SimWindow&) = delete;
    ~SimWindow() override;

    void setTitle(std::string_view title) override;  // _NET_WM_NAME (UTF-8) and WM_NAME
    void show() override;                            // maps it again (if hidden) and focuses it
    void focus() override;                           // nothing while hidden
    void hide() override;
    unsigned long id() const { return window_; }

private:
    struct Token {
        explicit Token() = default;
    };

public:
    SimWindow(Token, _XDisplay* display, unsigned long window);

private:
    bool waitUntilViewable();
    bool hasWindowManager();

    _XDisplay* display_;
    unsigned long window_;
    bool shown_ = false;
};

}  // namespace drovana::sim
