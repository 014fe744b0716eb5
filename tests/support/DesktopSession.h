#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "GameSimulator.h"
#include "ProgramRun.h"
#include "SimWindow.h"
#include "XServer.h"
#include "app/WindowDescription.h"

namespace drovana::testing {

struct DesktopOptions {
    bool windowManager = true;
    bool tray = false;
};

// The program beside the simulator under a private Xvfb: the display (with openbox and, when
// asked, a tray), drovana-sim's game objects in this process, windows of the game side, and
// the real program in a fresh folder. Torn down in reverse: the program ends first.
class DesktopSession {
public:
    explicit DesktopSession(DesktopOptions options = {});
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;
    ~DesktopSession();

    // Empty when everything came up; otherwise what did not.
    const std::string& failure() const { return failure_; }
    const std::string& display() const { return x_.display(); }
    sim::GameSimulator& simulator() { return *simulator_; }
    ProgramRun& program() { return *program_; }

    // A window of the game side, shown and focused; nullptr (and failure() says why) if none.
    sim::SimWindow* openWindow(const std::string& title);

    std::vector<std::string> windows(const std::string& title) const;
    bool waitForWindow(const std::string& title, bool visible = true,
                       std::chrono::milliseconds timeout = std::chrono::seconds(15)) const;
    // Whether a game line with exactly this text has arrived.
    bool waitForGameLine(std::string_view text, std::chrono::milliseconds timeout) const;
    ::testing::AssertionResult xdotool(std::vector<std::string> arguments) const;
    // Activates the first visible window titled `title` and waits until it has the focus.
    ::testing::AssertionResult activate(const std::string& title) const;
    // A click at the middle of a control of a window, as described for both views.
    ::testing::AssertionResult clickOn(const std::string& title, const WindowDescription& window,
                                       std::string_view control) const;

private:
    XServer x_;
    std::optional<ChildProcess> tray_;
    std::unique_ptr<sim::GameSimulator> simulator_;
    std::vector<std::unique_ptr<sim::SimWindow>> windows_;
    std::unique_ptr<ProgramRun> program_;  // made even when the rest failed: tests may refer to it
    std::string failure_;
};

}  // namespace drovana::testing
