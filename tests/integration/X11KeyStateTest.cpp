#include "platform/linux/X11KeyState.h"

// gtest before the X11 headers: their macros (None, Bool) break its templates.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "TestSupport.h"
#include "platform/linux/X11KeyTable.h"

namespace drovana {
namespace {

// Presses keys through XTEST on its own connection, as a keyboard would.
class Keyboard {
public:
    explicit Keyboard(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;
    ~Keyboard() {
        if (display_ != nullptr) {
            for (const KeyCode code : held_) {
                XTestFakeKeyEvent(display_, code, False, CurrentTime);
            }
            XCloseDisplay(display_);
        }
    }
    bool has(unsigned long keysym) const { return XKeysymToKeycode(display_, keysym) != 0; }
    void press(unsigned long keysym) { send(keysym, true); }
    void release(unsigned long keysym) { send(keysym, false); }

private:
    void send(unsigned long keysym, bool down) {
        const KeyCode code = XKeysymToKeycode(display_, keysym);
        ASSERT_NE(code, 0) << "no key for keysym " << keysym;
        XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
        XSync(display_, False);
        if (down) {
            held_.push_back(code);
        } else {
            std::erase(held_, code);
        }
    }
    Display* display_;
    std::vector<KeyCode> held_;
};

class X11KeyStateTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(server_.display().empty()) << server_.failure(); }
    testing::XServer server_;
    Keyboard keyboard_{server_.display()};
    X11Connection connection_{server_.display()};
    X11KeyState keys_{connection_};
};

TEST_F(X11KeyStateTest, PressedKeyIsDownByItsVirtualKeyCode) {
    struct Case {
        int virtualKey;
        unsigned long keysym;
    };
    const Case cases[] = {{.virtualKey = 123, .keysym = XK_F12},
                          {.virtualKey = 112, .keysym = XK_F1},
                          {.virtualKey = 65, .keysym = XK_a},
                          {.virtualKey = 90, .keysym = XK_z},
                          {.virtualKey = 48, .keysym = XK_0},
                          {.virtualKey = 57, .keysym = XK_9},
                          {.virtualKey = 96, .keysym = XK_KP_0},
                          {.virtualKey = 105, .keysym = XK_KP_9},
                          {.virtualKey = 106, .keysym = XK_KP_Multiply},
                          {.virtualKey = 13, .keysym = XK_Return},
                          {.virtualKey = 13, .keysym = XK_KP_Enter},
                          {.virtualKey = 8, .keysym = XK_BackSpace},
                          {.virtualKey = 32, .keysym = XK_space},
                          {.virtualKey = 27, .keysym = XK_Escape},
                          {.virtualKey = 33, .keysym = XK_Prior},
                          {.virtualKey = 37, .keysym = XK_Left},
                          {.virtualKey = 46, .keysym = XK_Delete},
                          {.virtualKey = 186, .keysym = XK_semicolon},
                          {.virtualKey = 187, .keysym = XK_equal},
                          {.virtualKey = 188, .keysym = XK_comma},
                          {.virtualKey = 189, .keysym = XK_minus},
                          {.virtualKey = 190, .keysym = XK_period},
                          {.virtualKey = 191, .keysym = XK_slash},
                          {.virtualKey = 219, .keysym = XK_bracketleft},
                          {.virtualKey = 220, .keysym = XK_backslash},
                          {.virtualKey = 221, .keysym = XK_bracketright},
                          {.virtualKey = 222, .keysym = XK_apostrophe}};
    for (const Case& c : cases) {
        EXPECT_FALSE(keys_.isKeyDown(c.virtualKey)) << c.virtualKey;
        keyboard_.press(c.keysym);
        EXPECT_TRUE(keys_.isKeyDown(c.virtualKey)) << c.virtualKey;
        keyboard_.release(c.keysym);
        EXPECT_FALSE(keys_.isKeyDown(c.virtualKey)) << c.virtualKey;
    }
}

TEST_F(X11KeyStateTest, ModifiersCountOnEitherSideForTheNeutralCodeOnly) {
    struct Case {
        unsigned long keysym;
        int neutral;
        int thisSide;
        int otherSide;
    };
    const Case cases[] = {
        {.keysym = XK_Shift_L, .neutral = 16, .thisSide = 160, .otherSide = 161},
        {.keysym = XK_Shift_R, .neutral = 16, .thisSide = 161, .otherSide = 160},
        {.keysym = XK_Control_L, .neutral = 17, .thisSide = 162, .otherSide = 163},
        {.keysym = XK_Control_R, .neutral = 17, .thisSide = 163, .otherSide = 162},
        {.keysym = XK_Alt_L, .neutral = 18, .thisSide = 164, .otherSide = 165}};
    for (const Case& c : cases) {
        keyboard_.press(c.keysym);
        EXPECT_TRUE(keys_.isKeyDown(c.neutral)) << c.keysym;
        EXPECT_TRUE(keys_.isKeyDown(c.thisSide)) << c.keysym;
        EXPECT_FALSE(keys_.isKeyDown(c.otherSide)) << c.keysym;
        keyboard_.release(c.keysym);
        EXPECT_FALSE(keys_.isKeyDown(c.neutral)) << c.keysym;
    }
}

TEST_F(X11KeyStateTest, ChordKeysAreDownTogetherAndApart) {
    keyboard_.press(XK_Control_L);
    keyboard_.press(XK_F12);
    EXPECT_TRUE(keys_.isKeyDown(17));
    EXPECT_TRUE(keys_.isKeyDown(123));
    EXPECT_FALSE(keys_.isKeyDown(122));
    keyboard_.release(XK_F12);
    EXPECT_TRUE(keys_.isKeyDown(17));
    EXPECT_FALSE(keys_.isKeyDown(123));
}

TEST_F(X11KeyStateTest, CodesWithoutAKeyAreNeverDown) {
    keyboard_.press(XK_a);
    keyboard_.press(XK_F12);
    for (const int code : {0, 1, 7, 108, 255, 256, -1, 100000}) {
        EXPECT_FALSE(keys_.isKeyDown(code)) << code;
    }
}

TEST(X11KeyStateWithoutDisplay, NoKeyIsDown) {
    X11Connection connection(":987654");
    X11KeyState keys(connection);
    EXPECT_FALSE(keys.isKeyDown(123));
}

TEST(X11KeyTable, KeyEventsMapBackToVirtualKeyCodes) {
    struct Case {
        unsigned long keysym;
        int virtualKey;
    };
    const Case cases[] = {{.keysym = XK_Shift_L, .virtualKey = 16},
                          {.keysym = XK_Shift_R, .virtualKey = 16},
                          {.keysym = XK_Control_R, .virtualKey = 17},
                          {.keysym = XK_Alt_L, .virtualKey = 18},
                          {.keysym = XK_Alt_R, .virtualKey = 18},
                          {.keysym = XK_ISO_Level3_Shift, .virtualKey = 18},
                          {.keysym = XK_a, .virtualKey = 65},
                          {.keysym = XK_A, .virtualKey = 65},
                          {.keysym = XK_Z, .virtualKey = 90},
                          {.keysym = XK_1, .virtualKey = 49},
                          {.keysym = XK_exclam, .virtualKey = 49},
                          {.keysym = XK_parenright, .virtualKey = 48},
                          {.keysym = XK_F1, .virtualKey = 112},
                          {.keysym = XK_F16, .virtualKey = 127},
                          {.keysym = XK_KP_5, .virtualKey = 101},
                          {.keysym = XK_KP_End, .virtualKey = 97},
                          {.keysym = XK_KP_Enter, .virtualKey = 13},
                          {.keysym = XK_Return, .virtualKey = 13},
                          {.keysym = XK_ISO_Left_Tab, .virtualKey = 9},
                          {.keysym = XK_colon, .virtualKey = 186},
                          {.keysym = XK_bar, .virtualKey = 220},
                          {.keysym = XK_braceright, .virtualKey = 221},
                          {.keysym = XK_quotedbl, .virtualKey = 222},
                          {.keysym = XK_grave, .virtualKey = 192},
                          {.keysym = XK_Prior, .virtualKey = 33},
                          {.keysym = XK_Menu, .virtualKey = 93},
                          {.keysym = XK_Super_L, .virtualKey = 91},
                          {.keysym = XK_Num_Lock, .virtualKey = 144},
                          {.keysym = 0, .virtualKey = 0},
                          {.keysym = XK_F17, .virtualKey = 0},
                          {.keysym = XK_odiaeresis, .virtualKey = 0},
                          {.keysym = XK_VoidSymbol, .virtualKey = 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyFromKeysym(c.keysym), c.virtualKey) << std::hex << c.keysym;
    }
}

TEST(X11KeyTable, EveryKeyOfTheTableMapsBackToItsOwnCode) {
    int rows = 0;
    for (int code = 0; code < 256; ++code) {
        const auto keysyms = KeysymsOfVirtualKey(code);
        if (keysyms.empty()) {
            continue;
        }
        ++rows;
        const int neutral = code >= 160 && code <= 165 ? 16 + (code - 160) / 2 : code;
        for (const unsigned long keysym : keysyms) {
            EXPECT_EQ(VirtualKeyFromKeysym(keysym), neutral) << code;
        }
    }
    EXPECT_EQ(rows, 110) << "the 109 named keys and the grave key (192)";
}

}  // namespace
}  // namespace drovana
