/*
 * Brings up a desktop for end-to-end tests and lets them watch and steer it. The constructor
 * starts the parts in order and stops at the first that fails, leaving the reason in failure_. A
 * test must look at failure() before using simulator(), which dereferences a pointer that is still
 * null after such a stop. Waiting is done by polling with WaitUntil, and input goes through the
 * xdotool program.
 */
#include "DesktopSession.h"

#include "TestSupport.h"
#include "XWindows.h"

namespace drovana::testing {

using namespace std::chrono_literals;

// x_ is declared before program_, so the display's name is known by the time ProgramRun is given
// it.
DesktopSession::DesktopSession(DesktopOptions options)
    : x_(options.windowManager), program_(std::make_unique<ProgramRun>(x_.display())) {
    if (x_.display().empty()) {
        failure_ = x_.failure();
        return;
    }
    if (options.tray) {
        tray_.emplace(
            std::vector<std::string>{"/usr/bin/trayer", "--edge", "bottom", "--align", "right",
                                     "--widthtype", "pixel", "--width", "200", "--heighttype",
                                     "pixel", "--height", "32", "--SetDockType", "true"},
            Environment{{"DISPLAY", x_.display()}});
        if (!WaitUntil([&] { return TrayIsReady(x_.display()); }, 10s)) {
            failure_ = "the tray did not start on " + x_.display();
            return;
        }
    }
    std::string error;
    simulator_ = sim::GameSimulator::Create(sim::GameLinkNames{}, true, error);
    if (!simulator_) {
        failure_ = "no game objects: " + error;
    }
}

// The program and the windows go while the display and the simulator still exist. The remaining
// members follow in reverse order of declaration, the X server last.
DesktopSession::~DesktopSession() {
    program_.reset();
    windows_.clear();
}

sim::SimWindow* DesktopSession::openWindow(const std::string& title) {
    std::string error;
    auto window = sim::SimWindow::Open(title, x_.display(), error);
    if (!window) {
        failure_ = "no window " + title + ": " + error;
        return nullptr;
    }
    window->focus();
    // The session owns the window. The vector holds pointers, so a returned one stays valid when
    // more windows are opened, until the session ends.
    windows_.push_back(std::move(window));
    return windows_.back().get();
}

std::vector<std::string> DesktopSession::windows(const std::string& title) const {
    return VisibleWindows(x_.display(), title);
}

bool DesktopSession::waitForWindow(const std::string& title, bool visible,
                                   std::chrono::milliseconds timeout) const {
    // For visible = true this holds once the list is not empty, for false once it is.
    return WaitUntil([&] { return windows(title).empty() != visible; }, timeout);
}

bool DesktopSession::waitForGameLine(std::string_view text,
                                     std::chrono::milliseconds timeout) const {
    return WaitUntil(
        [&] {
            // The scan starts from the first line at every poll, so a matching line that came
            // before the call counts at once.
            for (const auto& line : simulator_->lines()) {
                if (line.text == text) {
                    return true;
                }
            }
            return false;
        },
        timeout);
}

::testing::AssertionResult DesktopSession::xdotool(std::vector<std::string> arguments) const {
    // Puts the tool's path in front, so arguments[1] below is the xdotool command. Callers must
    // pass at least one argument.
    arguments.insert(arguments.begin(), "/usr/bin/xdotool");
    ChildProcess tool(arguments, Environment{{"DISPLAY", x_.display()}});
    const auto result = ExitedWithZero(tool.wait(10s));
    if (!result) {
        return ::testing::AssertionFailure() << arguments[1] << ": " << result.message();
    }
    return result;
}

::testing::AssertionResult DesktopSession::activate(const std::string& title) const {
    const auto found = windows(title);
    if (found.empty()) {
        return ::testing::AssertionFailure() << "no visible window " << title;
    }
    return xdotool({"windowactivate", "--sync", found.front()});
}

::testing::AssertionResult DesktopSession::clickOn(const std::string& title,
                                                   const WindowDescription& window,
                                                   std::string_view control) const {
    const auto found = windows(title);
    if (found.empty()) {
        return ::testing::AssertionFailure() << "no window " << title;
    }
    const Place& place = FindControl(window, control).place;
    // Whole-number middle, relative to the window: left 10 and width 81 give 10 + 40 = 50.
    const auto x = std::to_string(place.left + place.width / 2);
    const auto y = std::to_string(place.top + place.height / 2);
    // The click lands wherever the pointer is, so a failed move has to end here or something else
    // would be clicked.
    if (auto moved = xdotool({"mousemove", "--window", found.front(), x, y}); !moved) {
        return moved;
    }
    return xdotool({"click", "1"});
}

}  // namespace drovana::testing
