#include "platform/linux/x11/X11KeyState.h"

// gtest before the X11 headers: their macros (None, Bool) break its templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "TestSupport.h"
#include "XKeyboard.h"
#include "platform/linux/x11/X11KeyTable.h"

namespace drovana {
namespace {

using testing::Keyboard;

class X11KeyStateTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(server_.display().empty()) << server_.failure(); }
    // The layout table learns of a change from the server's notices: they are in once the
    // server has answered a request made after the change.
    bool setLayout(const std::string& layout) {
        if (!testing::SetKeyboardLayout(server_.display(), layout)) {
            return false;
        }
        XSync(connection_.display(), False);
        return true;
    }
    // The key state follows the server's key events: the same holds for them.
    void press(unsigned long keysym) { keyboard_.press(keysym), heard(); }
    void release(unsigned long keysym) { keyboard_.release(keysym), heard(); }
    void pressAt(const std::string& key) { keyboard_.pressAt(key), heard(); }
    void releaseAt(const std::string& key) { keyboard_.releaseAt(key), heard(); }
    void heard() { XSync(connection_.display(), False); }
    testing::XServer server_;
    Keyboard keyboard_{server_.display()};
    X11Connection connection_{server_.display()};
    X11KeyLayout layout_{connection_};
    X11KeyState keys_{connection_, layout_};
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
        press(c.keysym);
        EXPECT_TRUE(keys_.isKeyDown(c.virtualKey)) << c.virtualKey;
        release(c.keysym);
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
        press(c.keysym);
        EXPECT_TRUE(keys_.isKeyDown(c.neutral)) << c.keysym;
        EXPECT_TRUE(keys_.isKeyDown(c.thisSide)) << c.keysym;
        EXPECT_FALSE(keys_.isKeyDown(c.otherSide)) << c.keysym;
        release(c.keysym);
        EXPECT_FALSE(keys_.isKeyDown(c.neutral)) << c.keysym;
    }
}

TEST_F(X11KeyStateTest, ChordKeysAreDownTogetherAndApart) {
    press(XK_Control_L);
    press(XK_F12);
    EXPECT_TRUE(keys_.isKeyDown(17));
    EXPECT_TRUE(keys_.isKeyDown(123));
    EXPECT_FALSE(keys_.isKeyDown(122));
    release(XK_F12);
    EXPECT_TRUE(keys_.isKeyDown(17));
    EXPECT_FALSE(keys_.isKeyDown(123));
}

TEST_F(X11KeyStateTest, CodesWithoutAKeyAreNeverDown) {
    press(XK_a);
    press(XK_F12);
    for (const int code : {0, 1, 7, 108, 255, 256, -1, 100000}) {
        EXPECT_FALSE(keys_.isKeyDown(code)) << code;
    }
}

// Keys by their position (XKB key name) on other layouts: letters, digits and named keys by
// their unshifted symbol, every other key by its place on a US keyboard.
struct LayoutCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    const char* layout;
    // The XKB name of the position, which stays the same whatever the layout prints on the key.
    const char* key;
    int virtualKey;
};

// AD06 types z on the German layout and so gives 90, although the same place is Y on a US
// keyboard. AE11 types a sharp s, which has no code, and falls back to 189, the US minus in that
// place. On the French layout M sits on AC10 and takes 77 with it, so the comma key on AB07, the
// US place of M, gets 223.
const LayoutCase kLayoutCases[] = {
    {.name = "UsA", .layout = "us", .key = "AC01", .virtualKey = 65},
    {.name = "UsSemicolon", .layout = "us", .key = "AC10", .virtualKey = 186},
    {.name = "UsGrave", .layout = "us", .key = "TLDE", .virtualKey = 192},
    {.name = "GermanZ", .layout = "de", .key = "AD06", .virtualKey = 90},
    {.name = "GermanY", .layout = "de", .key = "AB01", .virtualKey = 89},
    {.name = "GermanOne", .layout = "de", .key = "AE01", .virtualKey = 49},
    {.name = "GermanSharpS", .layout = "de", .key = "AE11", .virtualKey = 189},
    {.name = "GermanDeadAcute", .layout = "de", .key = "AE12", .virtualKey = 187},
    {.name = "GermanUDiaeresis", .layout = "de", .key = "AD11", .virtualKey = 219},
    {.name = "GermanODiaeresis", .layout = "de", .key = "AC10", .virtualKey = 186},
    {.name = "GermanDeadCircumflex", .layout = "de", .key = "TLDE", .virtualKey = 192},
    {.name = "GermanNumberSign", .layout = "de", .key = "BKSL", .virtualKey = 220},
    {.name = "GermanIsoKey", .layout = "de", .key = "LSGT", .virtualKey = 226},
    {.name = "GermanAltGr", .layout = "de", .key = "RALT", .virtualKey = 165},
    {.name = "FrenchOneAmpersand", .layout = "fr", .key = "AE01", .virtualKey = 49},
    {.name = "FrenchZeroAGrave", .layout = "fr", .key = "AE10", .virtualKey = 48},
    {.name = "FrenchA", .layout = "fr", .key = "AD01", .virtualKey = 65},
    {.name = "FrenchQ", .layout = "fr", .key = "AC01", .virtualKey = 81},
    {.name = "FrenchM", .layout = "fr", .key = "AC10", .virtualKey = 77},
    {.name = "FrenchCommaBesideN", .layout = "fr", .key = "AB07", .virtualKey = 223},
    {.name = "FrenchSemicolon", .layout = "fr", .key = "AB08", .virtualKey = 188},
    {.name = "FrenchUGrave", .layout = "fr", .key = "AC11", .virtualKey = 222},
    {.name = "FrenchDeadCircumflex", .layout = "fr", .key = "AD11", .virtualKey = 219},
    {.name = "FrenchIsoKey", .layout = "fr", .key = "LSGT", .virtualKey = 226},
};

// gtest finds this through the argument's namespace and uses it to print the parameter; otherwise
// it would show the bytes of the struct.
void PrintTo(const LayoutCase& row, std::ostream* out) {
    *out << row.name;
}

// The range holds the left and right codes of Shift, Control and Alt, both ends included.
bool IsOneSided(int virtualKey) {
    return virtualKey >= 160 && virtualKey <= 165;
}

// The fixture it extends is not parameterized, so the parameter comes in through
// WithParamInterface.
class X11KeyLayoutTest : public X11KeyStateTest,
                         public ::testing::WithParamInterface<LayoutCase> {};

// What a key-down records is what the key state sees, and no other key gives that code.
TEST_P(X11KeyLayoutTest, KeyRecordsTheCodeItIsDetectedBy) {
    const LayoutCase& row = GetParam();
    ASSERT_TRUE(setLayout(row.layout));
    const unsigned int keycode = keyboard_.keycodeAt(row.key);
    ASSERT_NE(keycode, 0U) << row.key;
    EXPECT_EQ(layout_.virtualKeyOf(keycode), IsOneSided(row.virtualKey) ? 18 : row.virtualKey);
    const auto keycodes = layout_.keycodesOf(row.virtualKey);
    if (IsOneSided(row.virtualKey)) {
        EXPECT_NE(std::find(keycodes.begin(), keycodes.end(), keycode), keycodes.end());
    } else {
        EXPECT_EQ(keycodes, std::vector<unsigned int>{keycode});
    }
    EXPECT_FALSE(keys_.isKeyDown(row.virtualKey));
    pressAt(row.key);
    EXPECT_TRUE(keys_.isKeyDown(row.virtualKey));
    releaseAt(row.key);
    EXPECT_FALSE(keys_.isKeyDown(row.virtualKey));
}

// The generator turns the row's name into the test's name, so a failure reads GermanZ instead of
// an index.
INSTANTIATE_TEST_SUITE_P(Layouts, X11KeyLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(X11KeyStateTest, ALayoutChangeWhileRunningIsFollowed) {
    ASSERT_TRUE(setLayout("us"));
    const unsigned int key = keyboard_.keycodeAt("AD06");
    EXPECT_EQ(layout_.virtualKeyOf(key), 89);  // Y
    pressAt("AD06");
    EXPECT_TRUE(keys_.isKeyDown(89));
    releaseAt("AD06");

    ASSERT_TRUE(setLayout("de"));
    EXPECT_EQ(layout_.virtualKeyOf(key), 90);  // Z
    pressAt("AD06");
    EXPECT_TRUE(keys_.isKeyDown(90));
    EXPECT_FALSE(keys_.isKeyDown(89));
    releaseAt("AD06");
}

TEST_F(X11KeyStateTest, AGroupSwitchWhileRunningIsFollowed) {
    ASSERT_TRUE(setLayout("us,de"));
    const unsigned int key = keyboard_.keycodeAt("AD06");
    EXPECT_EQ(layout_.virtualKeyOf(key), 89);  // Y in the first group
    Display* other = XOpenDisplay(server_.display().c_str());
    ASSERT_NE(other, nullptr);
    XkbLockGroup(other, XkbUseCoreKbd, 1);
    XSync(other, False);
    XCloseDisplay(other);
    XSync(connection_.display(), False);
    EXPECT_EQ(layout_.virtualKeyOf(key), 90);  // Z in the German group
}

// The table is read again only on the server's word, and the keys follow its key events: once
// set up, a tick's lookups and key queries cost no request.
TEST_F(X11KeyStateTest, QueriesWhileNothingChangedSendNoRequest) {
    ASSERT_TRUE(setLayout("us"));
    Display* display = connection_.display();
    EXPECT_FALSE(keys_.isKeyDown(123));
    const unsigned long before = XNextRequest(display);
    for (int tick = 0; tick < 5; ++tick) {
        EXPECT_FALSE(layout_.keycodesOf(123).empty());
        EXPECT_EQ(layout_.virtualKeyOf(keyboard_.keycodeAt("AD06")), 89);
        EXPECT_FALSE(keys_.isKeyDown(123));
    }
    EXPECT_EQ(XNextRequest(display), before);
}

// A key held before the first query is down at once: the keyboard is read when the events
// start to be followed.
TEST_F(X11KeyStateTest, AKeyHeldBeforeTheFirstQueryIsDown) {
    keyboard_.press(XK_F12);
    EXPECT_TRUE(keys_.isKeyDown(123));
    release(XK_F12);
    EXPECT_FALSE(keys_.isKeyDown(123));
}

TEST(X11KeyStateWithoutDisplay, NoKeyIsDown) {
    X11Connection connection(":987654");
    X11KeyLayout layout(connection);
    X11KeyState keys(connection, layout);
    EXPECT_FALSE(keys.isKeyDown(123));
}

TEST(X11KeyTable, KeyEventsMapBackToVirtualKeyCodes) {
    struct Case {
        unsigned long keysym;
        int virtualKey;
    };
    // Shifted symbols give the code of the key they are typed with, so the exclamation mark maps
    // to 49 like 1, and keypad End to 97 like keypad 1. Left and right modifiers fold into the
    // neutral code. Symbols without a code give 0, as F17 does though F16 still has 127.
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
        // Integer division pairs the sides: 160 and 161 give 16, 162 and 163 give 17, 164 and 165
        // give 18. For 165 that is 16 + 5 / 2 = 18. Other codes must come back unchanged.
        const int neutral = code >= 160 && code <= 165 ? 16 + (code - 160) / 2 : code;
        for (const unsigned long keysym : keysyms) {
            EXPECT_EQ(VirtualKeyFromKeysym(keysym), neutral) << code;
        }
    }
    // Counts codes that have keysyms, not the keysyms themselves. Without it an empty table would
    // pass, because the loop would skip every code.
    EXPECT_EQ(rows, 110) << "the 109 named keys and the grave key (192)";
}

}  // namespace
}  // namespace drovana
