// The foreground title and the key state against real windows on the display, keys sent
// through the X server with xdotool.
#include <gtest/gtest.h>
#include <windows.h>

#include "Win32TestSupport.h"
#include "platform/win32/Win32ForegroundWindow.h"
#include "platform/win32/Win32KeyState.h"

namespace drovana::testing {
namespace {

using namespace std::chrono_literals;

bool HaveDisplay() {
    return ::GetDesktopWindow() != nullptr && ::GetSystemMetrics(SM_CXSCREEN) > 0;
}

TEST(Win32ForegroundWindowTest, TitleOfTheFocusedWindowUpToItsFirst255Bytes) {
    if (!HaveDisplay()) {
        GTEST_SKIP() << "no display";
    }
    Win32ForegroundWindow foreground;
    {
        TitledWindow game("Euro Truck Simulator 2");
        ASSERT_NE(game.handle(), nullptr);
        for (int i = 0; i < 50 && ::GetForegroundWindow() != game.handle(); ++i) {
            ::SetForegroundWindow(game.handle());
            TitledWindow::pump(100ms);
        }
        EXPECT_EQ(foreground.foregroundTitle(), "Euro Truck Simulator 2");
    }
    const std::string longTitle(300, 'T');
    TitledWindow longOne(longTitle);
    for (int i = 0; i < 50 && ::GetForegroundWindow() != longOne.handle(); ++i) {
        ::SetForegroundWindow(longOne.handle());
        TitledWindow::pump(100ms);
    }
    EXPECT_EQ(foreground.foregroundTitle(), std::string(255, 'T'));
}

TEST(Win32KeyStateTest, SeesAKeyHeldThroughTheXServer) {
    if (!HaveDisplay() || !HaveXdotool()) {
        GTEST_SKIP() << "needs a display and /usr/bin/xdotool";
    }
    const std::string title = UniqueName("Drovana key test");
    TitledWindow window(title);
    ASSERT_NE(window.handle(), nullptr);
    // Wine takes keys from the X server only into a focused window of its own.
    ASSERT_TRUE(RunXdotool("search --sync --name '" + title + "' windowfocus --sync %1"));
    TitledWindow::pump(300ms);

    Win32KeyState keys;
    ASSERT_TRUE(RunXdotool("keydown F12"));
    bool seenDown = false;
    for (int i = 0; i < 30 && !seenDown; ++i) {
        TitledWindow::pump(100ms);
        seenDown = keys.isKeyDown(VK_F12);
    }
    RunXdotool("keyup F12");
    EXPECT_TRUE(seenDown);
    TitledWindow::pump(300ms);
    keys.isKeyDown(VK_F12);  // clears "pressed since the last query"
    EXPECT_FALSE(keys.isKeyDown(VK_F12));
    EXPECT_FALSE(keys.isKeyDown(0));
    EXPECT_FALSE(keys.isKeyDown(1000));
}

}  // namespace
}  // namespace drovana::testing
