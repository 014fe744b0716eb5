// The key and foreground contracts against the X11 adapters, on a private Xvfb.

#include <thread>

#include "ForegroundWindowContract.h"
#include "KeyStateContract.h"
#include "SimWindow.h"
#include "TestSupport.h"
#include "XKeyboard.h"
#include "XServer.h"
#include "platform/linux/x11/X11Connection.h"
#include "platform/linux/x11/X11ForegroundWindow.h"
#include "platform/linux/x11/X11KeyLayout.h"
#include "platform/linux/x11/X11KeyState.h"
#include "platform/linux/x11/X11KeyTable.h"

namespace drovana::contract {
namespace {

// The server's display, or a failure that ends the case.
class PrivateServer {
protected:
    // Being a base class, this is built before the members of the harness deriving from it and
    // destroyed after them, so the server is up before they connect and outlives their
    // connections.
    PrivateServer() { EXPECT_FALSE(server_.display().empty()) << server_.failure(); }
    testing::XServer server_;
};

// Runs the key contract on real X11 key events: presses go in through the Keyboard's own
// connection and are read back through a separate X11Connection, so they have to travel through
// the server.
class X11Keys final : public KeyStateHarness, PrivateServer {
public:
    KeyState& keys() override { return keys_; }
    bool press(int virtualKey) override { return send(virtualKey, true); }
    bool release(int virtualKey) override { return send(virtualKey, false); }
    bool waitFor(const std::function<bool()>& seen, std::chrono::milliseconds timeout) override {
        return testing::WaitUntil(seen, timeout);
    }

private:
    bool send(int virtualKey, bool down) {
        const auto keysyms = KeysymsOfVirtualKey(virtualKey);
        // False tells the contract that this key cannot be pressed here: it has no keysym, or the
        // keyboard lacks the first one, which is the only one tried.
        if (keysyms.empty() || !keyboard_.has(keysyms.front())) {
            return false;
        }
        down ? keyboard_.press(keysyms.front()) : keyboard_.release(keysyms.front());
        return true;
    }

    // The order matters: the layout is built on the connection, and the key state on both.
    testing::Keyboard keyboard_{server_.display()};
    X11Connection connection_{server_.display()};
    X11KeyLayout layout_{connection_};
    X11KeyState keys_{connection_, layout_};
};

class X11Foreground final : public ForegroundWindowHarness, PrivateServer {
public:
    ForegroundWindow& foreground() override { return foreground_; }
    bool showInFront(const std::string& title) override {
        // The earlier window goes before the new one opens, so one window at most is ever shown.
        window_.reset();
        std::string error;
        window_ = sim::SimWindow::Open(title, server_.display(), error);
        EXPECT_NE(window_, nullptr) << error;
        return window_ != nullptr;
    }

private:
    X11Connection connection_{server_.display()};
    X11ForegroundWindow foreground_{connection_};
    std::unique_ptr<sim::SimWindow> window_;
};

DROVANA_CONTRACT_FOR(KeyStateContract, KeyStateHarness, AdapterOf<KeyStateHarness, X11Keys>("X11"));
DROVANA_CONTRACT_FOR(ForegroundWindowContract, ForegroundWindowHarness,
                     AdapterOf<ForegroundWindowHarness, X11Foreground>("X11"));

}  // namespace
}  // namespace drovana::contract
