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
    for (const Case& c : {Case{123, XK_F12},
                          Case{112, XK_F1},
                          Case{65, XK_a},
                          Case{90, XK_z},
                          Case{48, XK_0},
                          Case{57, XK_9},
                          Case{96, XK_KP_0},
                          Case{105, XK_KP_9},
                          Case{106, XK_KP_Multiply},
                          Case{13, XK_Return},
                          Case{13, XK_KP_Enter},
                          Case{8, XK_BackSpace},
                          Case{32, XK_space},
                          Case{27, XK_Escape},
                          Case{33, XK_Prior},
                          Case{37, XK_Left},
                          Case{46, XK_Delete},
                          Case{186, XK_semicolon},
                          Case{187, XK_equal},
                          Case{188, XK_comma},
                          Case{189, XK_minus},
                          Case{190, XK_period},
                          Case{191, XK_slash},
                          Case{219, XK_bracketleft},
                          Case{220, XK_backslash},
                          Case{221, XK_bracketright},
                          Case{222, XK_apostrophe}}) {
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
    for (const Case& c : {Case{XK_Shift_L, 16, 160, 161}, Case{XK_Shift_R, 16, 161, 160},
                          Case{XK_Control_L, 17, 162, 163}, Case{XK_Control_R, 17, 163, 162},
                          Case{XK_Alt_L, 18, 164, 165}}) {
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
    for (const Case& c : {Case{XK_Shift_L, 16},
                          Case{XK_Shift_R, 16},
                          Case{XK_Control_R, 17},
                          Case{XK_Alt_L, 18},
                          Case{XK_Alt_R, 18},
                          Case{XK_ISO_Level3_Shift, 18},
                          Case{XK_a, 65},
                          Case{XK_A, 65},
                          Case{XK_Z, 90},
                          Case{XK_1, 49},
                          Case{XK_exclam, 49},
                          Case{XK_parenright, 48},
                          Case{XK_F1, 112},
                          Case{XK_F16, 127},
                          Case{XK_KP_5, 101},
                          Case{XK_KP_End, 97},
                          Case{XK_KP_Enter, 13},
                          Case{XK_Return, 13},
                          Case{XK_ISO_Left_Tab, 9},
                          Case{XK_colon, 186},
                          Case{XK_bar, 220},
                          Case{XK_braceright, 221},
                          Case{XK_quotedbl, 222},
                          Case{XK_grave, 192},
                          Case{XK_Prior, 33},
                          Case{XK_Menu, 93},
                          Case{XK_Super_L, 91},
                          Case{XK_Num_Lock, 144},
                          Case{0, 0},
                          Case{XK_F17, 0},
                          Case{XK_odiaeresis, 0},
                          Case{XK_VoidSymbol, 0}}) {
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
