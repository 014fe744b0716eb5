// The key and foreground contracts against the Windows adapters, on Wine's desktop; keys come
// through the X server (xdotool), as Wine takes them.
#include <windows.h>

#include <memory>
#include <string>

#include "ForegroundWindowContract.h"
#include "KeyStateContract.h"
#include "Win32TestSupport.h"
#include "platform/win32/Win32ForegroundWindow.h"
#include "platform/win32/Win32KeyState.h"

namespace drovana::contract {
namespace {

using namespace std::chrono_literals;

// Runs the key and foreground contracts against real windows, each harness owning a titled window
// that it brings into focus. The windows get their messages only when this thread pumps them, so
// the waits here are made of 100 ms pumps rather than sleeps. A key press goes from xdotool to the
// X server and through Wine to the focused window before the adapter can see it. Each adapter
// comes with a check that gives a reason for leaving it out; a screen width of 0 counts as no
// display.
bool HaveDisplay() {
    return ::GetDesktopWindow() != nullptr && ::GetSystemMetrics(SM_CXSCREEN) > 0;
}

// Brings the window to the front, pumping its messages meanwhile.
bool BringToFront(const testing::TitledWindow& window) {
    // Up to 50 rounds of 100 ms, about 5 seconds. The loop can end with the window still behind,
    // hence the second look below.
    for (int i = 0; i < 50 && ::GetForegroundWindow() != window.handle(); ++i) {
        ::SetForegroundWindow(window.handle());
        testing::TitledWindow::pump(100ms);
    }
    return ::GetForegroundWindow() == window.handle();
}

// The window Wine has in front, by title and class, for a failure's message.
std::string ForegroundWindowText() {
    HWND front = ::GetForegroundWindow();
    char title[256] = "";
    char className[256] = "";
    ::GetWindowTextA(front, title, sizeof(title));
    ::GetClassNameA(front, className, sizeof(className));
    return "\"" + std::string(title) + "\" (class " + className + ")";
}

// xdotool's name of the keys the contract presses.
const char* XKeyName(int virtualKey) {
    return virtualKey == VK_F12 ? "F12" : nullptr;
}

class Win32Keys final : public KeyStateHarness {
public:
    Win32Keys() {
        // Wine takes keys from the X server only into a focused window of its own.
        std::string id;
        for (int i = 0; i < 50 && (id = testing::XWindowOf(window_.handle())).empty(); ++i) {
            testing::TitledWindow::pump(100ms);
        }
        EXPECT_FALSE(id.empty()) << "no X window for " << title_;
        EXPECT_TRUE(testing::RunXdotool("windowmap --sync " + id + " windowfocus --sync " + id));
        testing::TitledWindow::pump(300ms);
    }
    HWND window() const { return window_.handle(); }
    KeyState& keys() override { return keys_; }
    bool press(int virtualKey) override { return send("keydown", virtualKey); }
    bool release(int virtualKey) override { return send("keyup", virtualKey); }
    bool waitFor(const std::function<bool()>& seen, std::chrono::milliseconds timeout) override {
        for (auto waited = 0ms; waited < timeout; waited += 100ms) {
            testing::TitledWindow::pump(100ms);
            if (seen()) {
                return true;
            }
        }
        return false;
    }

private:
    static bool send(const std::string& action, int virtualKey) {
        const char* name = XKeyName(virtualKey);
        // A key without an xdotool name gives false before xdotool is run.
        return name != nullptr && testing::RunXdotool(action + " " + name);
    }

    std::string title_ = testing::UniqueName("Drovana key test");
    testing::TitledWindow window_{title_};
    Win32KeyState keys_;
};

// A key held longer than the auto-repeat delay sets GetAsyncKeyState's "pressed since" bit with
// each repeat; once released, that hold must not read as a second press.
TEST(Win32KeyState, AReleasedHoldThatRepeatedIsNotPressedAgain) {
    if (!HaveDisplay() || !testing::HaveXdotool()) {
        GTEST_SKIP() << "needs a display and /usr/bin/xdotool";
    }
    Win32Keys harness;
    KeyState& keys = harness.keys();
    // Wine sends the X server's repeats to the thread of the window it has in front, whichever X
    // window has the focus.
    ASSERT_EQ(::GetForegroundWindow(), harness.window())
        << "before the hold, Wine has another window in front: " << ForegroundWindowText();
    ASSERT_TRUE(harness.press(VK_F12));
    ASSERT_TRUE(harness.waitFor([&] { return keys.isKeyDown(VK_F12); }, 5s));
    int repeats = 0;
    const auto until = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < until) {
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            constexpr LPARAM kWasDown = 1 << 30;
            repeats += message.message == WM_KEYDOWN && message.wParam == VK_F12 &&
                       (message.lParam & kWasDown) != 0;
            ::DispatchMessageA(&message);
        }
        ::Sleep(10);
    }
    const std::string frontAtTheEnd = ForegroundWindowText();
    ASSERT_TRUE(harness.release(VK_F12));
    ASSERT_GT(repeats, 0) << "the held key did not repeat in the test's window; in front at the "
                             "end of the hold: "
                          << frontAtTheEnd;
    // The window's own key state follows the release without asking GetAsyncKeyState.
    ASSERT_TRUE(harness.waitFor([] { return (::GetKeyState(VK_F12) & 0x8000) == 0; }, 5s));
    EXPECT_FALSE(keys.isKeyDown(VK_F12));
}

class Win32Foreground final : public ForegroundWindowHarness {
public:
    ForegroundWindow& foreground() override { return foreground_; }
    bool showInFront(const std::string& title) override {
        // The window is kept in a member so that it stays up after the return; a second call makes
        // the new one before the old is destroyed.
        window_ = std::make_unique<testing::TitledWindow>(title);
        return window_->handle() != nullptr && BringToFront(*window_);
    }

private:
    std::unique_ptr<testing::TitledWindow> window_;
    Win32ForegroundWindow foreground_;
};

DROVANA_CONTRACT_FOR(
    KeyStateContract, KeyStateHarness,
    KeyStateAdapter{
        .name = "Win32",
        .make = [] { return std::unique_ptr<KeyStateHarness>(std::make_unique<Win32Keys>()); },
        .unavailable =
            [] {
                // An empty optional means the adapter can run; a text is the reason why it cannot.
                return HaveDisplay() && testing::HaveXdotool()
                           ? std::optional<std::string>()
                           : std::optional<std::string>("needs a display and /usr/bin/xdotool");
            }});
DROVANA_CONTRACT_FOR(ForegroundWindowContract, ForegroundWindowHarness,
                     ForegroundWindowAdapter{
                         .name = "Win32",
                         .make =
                             [] {
                                 return std::unique_ptr<ForegroundWindowHarness>(
                                     std::make_unique<Win32Foreground>());
                             },
                         .unavailable =
                             [] {
                                 // xdotool is not asked for here, as this harness sends no keys.
                                 return HaveDisplay() ? std::optional<std::string>()
                                                      : std::optional<std::string>("no display");
                             }});

}  // namespace
}  // namespace drovana::contract
