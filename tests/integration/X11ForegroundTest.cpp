/*
 * Checks which title X11ForegroundWindow reports as the server's focus, window names and
 * _NET_ACTIVE_WINDOW property change. Each test starts its own X server; OtherClient and SimWindow
 * change its state over connections of their own, and the adapter reads it through an
 * X11Connection. Most tests run without a window manager, so that they can set the property
 * themselves, and the last one lets a window manager publish it. Two tests look at the adapter's
 * use of its connection: that an unchanged foreground costs no request, and that events queued by
 * someone else's call are not lost.
 */
#include "platform/linux/x11/X11ForegroundWindow.h"

// gtest before the X11 headers: their macros (None, Bool) break its templates.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <array>
#include <functional>

#include "SimWindow.h"
#include "TestSupport.h"

namespace drovana {
namespace {

using std::chrono::seconds;

constexpr std::string_view kGameTitle = "Euro Truck Simulator 2";

// A second client of the test server that makes windows and changes focus and properties, as
// other programs and the window manager would.
class OtherClient {
public:
    // XOpenDisplay gives null when the server cannot be reached, which is why the destructor
    // checks before closing.
    explicit OtherClient(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;
    ~OtherClient() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }

    // Creates and maps a window, under the root unless a parent is given. Mapping is needed
    // because X refuses the focus to a window that is not viewable, and a child is viewable only
    // if its ancestors are mapped too.
    Window window(Window parent = None) {
        const Window w = XCreateSimpleWindow(display_, parent == None ? root() : parent, 0, 0, 100,
                                             100, 0, 0, 0);
        XMapWindow(display_, w);
        // XSync waits until the server has handled the requests. The adapter is on another
        // connection, so without this it could ask before the change had taken effect; every
        // changing method here ends the same way.
        XSync(display_, False);
        return w;
    }
    void setWmName(Window w, const std::string& name) {
        XStoreName(display_, w, name.c_str());
        XSync(display_, False);
    }
    void setNetWmName(Window w, const std::string& name) {
        // Format 8 means the length is counted in bytes, so a two-byte UTF-8 letter counts as two.
        XChangeProperty(display_, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(name.data()),
                        static_cast<int>(name.size()));
        XSync(display_, False);
    }
    void setActiveWindowProperty(Window w) {
        // Xlib takes format 32 data as an array of long, even where long has 64 bits, so the
        // window id is widened before its address is passed.
        const long value = static_cast<long>(w);
        XChangeProperty(display_, root(), atom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
        XSync(display_, False);
    }
    void focus(Window w) {
        XSetInputFocus(display_, w, RevertToParent, CurrentTime);
        XSync(display_, False);
    }
    void destroy(Window w) {
        XDestroyWindow(display_, w);
        XSync(display_, False);
    }
    // False creates the atom if the server does not know it yet; that gives it a number but sets
    // no property on any window.
    Atom atom(const char* name) { return XInternAtom(display_, name, False); }
    bool rootHasActiveWindowProperty() {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        // Reads one 32-bit item. If the property is missing the call still succeeds and leaves the
        // type None, so the type tells whether it exists; one that holds None counts as present.
        XGetWindowProperty(display_, root(), atom("_NET_ACTIVE_WINDOW"), 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data);
        if (data != nullptr) {
            XFree(data);
        }
        return type == XA_WINDOW;
    }

private:
    Window root() { return DefaultRootWindow(display_); }
    Display* display_;
};

class X11ForegroundTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without a
    // server.
    void SetUp() override { ASSERT_FALSE(server_.display().empty()) << server_.failure(); }
    // The title once it has settled on `expected` (window managers act in their own time).
    std::string titleSoon(std::string_view expected) {
        // The result of the wait is ignored on purpose: the title is read once more and returned,
        // so that a failed comparison prints what was really there.
        testing::WaitUntil([&] { return foreground_.foregroundTitle() == expected; }, seconds(5));
        return foreground_.foregroundTitle();
    }
    std::unique_ptr<sim::SimWindow> gameWindow(std::string_view title = kGameTitle) {
        std::string error;
        auto window = sim::SimWindow::Open(title, server_.display(), error);
        EXPECT_NE(window, nullptr) << error;
        return window;
    }

    // Started with false, where the window manager test passes true. The three members below
    // connect to this server, so it has to come first.
    testing::XServer server_{false};
    OtherClient other_{server_.display()};
    X11Connection connection_{server_.display()};
    X11ForegroundWindow foreground_{connection_};
};

TEST(X11ForegroundWithoutDisplay, IsAlwaysNoWindow) {
    X11Connection connection(":987654");
    X11ForegroundWindow foreground(connection);
    EXPECT_EQ(foreground.foregroundTitle(), "");
    // Asked twice, since the call after a failed one must give the same answer.
    EXPECT_EQ(foreground.foregroundTitle(), "");
}

TEST_F(X11ForegroundTest, NothingFocusedOnABareServerIsNoWindow) {
    EXPECT_EQ(foreground_.foregroundTitle(), "");
}

TEST_F(X11ForegroundTest, FocusedGameWindowGivesItsTitleUntilHidden) {
    auto window = gameWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(titleSoon(kGameTitle), kGameTitle);
    window->setTitle("American Truck Simulator Multiplayer");
    EXPECT_EQ(titleSoon("American Truck Simulator Multiplayer"),
              "American Truck Simulator Multiplayer");
    window->hide();
    EXPECT_EQ(titleSoon(""), "");
    window->show();
    EXPECT_EQ(titleSoon("American Truck Simulator Multiplayer"),
              "American Truck Simulator Multiplayer");
}

// The focus is on the innermost of three windows and only the outermost has a name, so the search
// has to climb two levels, past an unnamed parent.
TEST_F(X11ForegroundTest, UnnamedFocusWindowGivesTheTitleOfItsNamedAncestor) {
    const Window top = other_.window();
    other_.setWmName(top, "American Truck Simulator");
    const Window middle = other_.window(top);
    const Window inner = other_.window(middle);
    other_.focus(inner);
    EXPECT_EQ(foreground_.foregroundTitle(), "American Truck Simulator");
}

TEST_F(X11ForegroundTest, Utf8NameComesFirstAndTitlesAreCutTo255Bytes) {
    const Window w = other_.window();
    other_.setWmName(w, "plain name");
    // The literal is split because a hex escape takes in every hex digit that follows: joined up,
    // the b and e of "ber" would become part of \xBC.
    other_.setNetWmName(w,
                        "Fahrt \xC3\xBC"
                        "ber Land");
    other_.focus(w);
    EXPECT_EQ(foreground_.foregroundTitle(),
              "Fahrt \xC3\xBC"
              "ber Land");

    const Window longTitle = other_.window();
    // 300 bytes go in and 255 must come out. This window has only the plain name, so the cut is
    // tested on that path.
    other_.setWmName(longTitle, std::string(300, 'x'));
    other_.focus(longTitle);
    EXPECT_EQ(foreground_.foregroundTitle(), std::string(255, 'x'));
}

TEST_F(X11ForegroundTest, PublishedActiveWindowWinsOverTheFocus) {
    const Window focused = other_.window();
    other_.setWmName(focused, "Focused");
    const Window active = other_.window();
    other_.setWmName(active, std::string(kGameTitle));
    other_.focus(focused);

    // Interning the atom alone publishes nothing: the focus still counts.
    other_.atom("_NET_ACTIVE_WINDOW");
    // The property does not exist yet, so the window with the input focus decides.
    EXPECT_EQ(foreground_.foregroundTitle(), "Focused");

    other_.setActiveWindowProperty(active);
    EXPECT_EQ(foreground_.foregroundTitle(), kGameTitle);
    // The property now exists and holds None. "Focused" still has the input focus, so the empty
    // title shows that a published None is an answer and not a reason to fall back.
    other_.setActiveWindowProperty(None);
    EXPECT_EQ(titleSoon(""), "") << "the window manager says nothing is active";
}

TEST_F(X11ForegroundTest, WindowThatVanishedIsNoWindowAndLaterCallsStillWork) {
    const Window gone = other_.window();
    other_.setWmName(gone, std::string(kGameTitle));
    other_.setActiveWindowProperty(gone);
    EXPECT_EQ(foreground_.foregroundTitle(), kGameTitle);
    // The property still names the destroyed window. A request for such a window brings a
    // BadWindow error, on which Xlib's default handler ends the process.
    other_.destroy(gone);
    EXPECT_EQ(titleSoon(""), "");

    const Window next = other_.window();
    other_.setWmName(next, "Next");
    other_.setActiveWindowProperty(next);
    EXPECT_EQ(titleSoon("Next"), "Next");
}

// The answer is followed by events: a call while nothing changed sends the server nothing, and
// every change that decides the title still shows.
TEST_F(X11ForegroundTest, PublishedActiveWindowIsFollowedWithoutAskingTheServerAgain) {
    const Window top = other_.window();
    other_.setWmName(top, "Text editor");
    const Window inner = other_.window(top);
    other_.setActiveWindowProperty(inner);
    ASSERT_EQ(foreground_.foregroundTitle(), "Text editor");
    Display* display = connection_.display();
    // The serial number the next request on the adapter's connection will get. If it is the same
    // after another call, that call sent nothing; work done through other_ does not count, being
    // on a different connection.
    const unsigned long next = XNextRequest(display);
    EXPECT_EQ(foreground_.foregroundTitle(), "Text editor");
    EXPECT_EQ(XNextRequest(display), next) << "an unchanged foreground cost requests";

    struct Change {
        const char* what;
        std::function<void()> make;
        std::string expected;
    };
    const Window other = other_.window();
    other_.setWmName(other, "Other");
    // The steps build on one another and must keep this order. Renaming the ancestor shows only
    // while the active window has no name; once that is named, its own name wins. The last step
    // destroys the window made active just before, leaving the property pointing at nothing.
    const Change changes[] = {
        {.what = "the named ancestor renamed",
         .make = [&] { other_.setWmName(top, kGameTitle.data()); },
         .expected = std::string(kGameTitle)},
        {.what = "the active window named itself",
         .make = [&] { other_.setNetWmName(inner, "Inner"); },
         .expected = "Inner"},
        {.what = "another window made active",
         .make = [&] { other_.setActiveWindowProperty(other); },
         .expected = "Other"},
        {.what = "the active window gone", .make = [&] { other_.destroy(other); }, .expected = ""},
    };
    for (const Change& change : changes) {
        change.make();
        EXPECT_EQ(titleSoon(change.expected), change.expected) << change.what;
    }
}

// Another user of the connection (the key state) waits for an answer: the events that came
// before it are read off the socket then, and still count at the next call.
TEST_F(X11ForegroundTest, ChangeReadAlongWithAnAnswerOnTheSameConnectionShows) {
    const Window active = other_.window();
    other_.setWmName(active, "Text editor");
    other_.setActiveWindowProperty(active);
    ASSERT_EQ(foreground_.foregroundTitle(), "Text editor");
    ASSERT_EQ(foreground_.foregroundTitle(), "Text editor");

    other_.setWmName(active, std::string(kGameTitle));
    std::array<char, 32> keys{};
    // Waiting for this reply makes Xlib read the rename event that arrived ahead of it and put it
    // in its queue. The socket may then be empty, so looking only there for news would miss the
    // change.
    XQueryKeymap(connection_.display(), keys.data());
    EXPECT_EQ(foreground_.foregroundTitle(), kGameTitle);
}

// Not on the fixture, whose server is started without a window manager. Here the property is
// written by the window manager itself.
TEST(X11ForegroundUnderWindowManager, FollowsTheActiveWindowItPublishes) {
    testing::XServer server(true);
    ASSERT_FALSE(server.display().empty()) << server.failure();
    X11Connection connection(server.display());
    X11ForegroundWindow foreground(connection);
    const auto titleSoon = [&](std::string_view expected) {
        testing::WaitUntil([&] { return foreground.foregroundTitle() == expected; }, seconds(5));
        return foreground.foregroundTitle();
    };
    std::string error;
    auto game = sim::SimWindow::Open(kGameTitle, server.display(), error);
    ASSERT_NE(game, nullptr) << error;
    EXPECT_EQ(titleSoon(kGameTitle), kGameTitle);
    // Confirms that the property really gets published, so that the titles checked after it are
    // not just those of the focused window on a server that lacks it.
    OtherClient observer(server.display());
    // The window manager publishes the active window just after it has moved the focus.
    EXPECT_TRUE(
        testing::WaitUntil([&] { return observer.rootHasActiveWindowProperty(); }, seconds(5)));

    auto other = sim::SimWindow::Open("Text editor", server.display(), error);
    ASSERT_NE(other, nullptr) << error;
    EXPECT_EQ(titleSoon("Text editor"), "Text editor");
    game->focus();
    EXPECT_EQ(titleSoon(kGameTitle), kGameTitle);
    game->hide();  // where the focus goes next is the window manager's choice
    // Only the loss of the game's title is checked: the next one may be the editor's or none.
    EXPECT_TRUE(
        testing::WaitUntil([&] { return foreground.foregroundTitle() != kGameTitle; }, seconds(5)));
}

}  // namespace
}  // namespace drovana
