// The Win32 windows built in this process against their descriptions (kind, place, caption,
// look, start state), with the fake platform under them.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>
#include <shellapi.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "Win32TestSupport.h"
#include "app/HotkeyDialog.h"
#include "app/MainWindow.h"
#include "app/Tachograph.h"
#include "app/WebViewWindow.h"
#include "app/win32/ControlIds.h"
#include "app/win32/FormBuilder.h"
#include "app/win32/Gdi.h"
#include "app/win32/MessageLoop.h"
#include "app/win32/TForm1.h"
#include "app/win32/TForm3.h"
#include "app/win32/TForm4.h"
#include "platform/fake/FakePlatform.h"

namespace drovana::win32 {
namespace {

// The buffer starts zeroed, so a handle that GetClassNameA cannot read gives an empty string,
// which matches no kind in IsOfKind.
std::string ClassOf(HWND control) {
    char name[64] = {};
    ::GetClassNameA(control, name, sizeof(name));
    return name;
}

DWORD StyleOf(HWND control) {
    return static_cast<DWORD>(::GetWindowLongPtrA(control, GWL_STYLE));
}

// Decides first by window class, then by the type bits, because the low style bits have a
// different meaning in each class. The type must match exactly: a BS_AUTOCHECKBOX or
// BS_DEFPUSHBUTTON button is of no kind here.
bool IsOfKind(HWND control, ControlKind kind) {
    const std::string windowClass = ClassOf(control);
    const DWORD style = StyleOf(control);
    const DWORD buttonType = style & BS_TYPEMASK;
    switch (kind) {
        case ControlKind::Label:
            return windowClass == "Static" && (style & SS_TYPEMASK) != SS_ETCHEDHORZ;
        case ControlKind::BottomLine:
        case ControlKind::TopLine:
            return windowClass == "Static" && (style & SS_TYPEMASK) == SS_ETCHEDHORZ;
        case ControlKind::Edit:
            return windowClass == "Edit";
        case ControlKind::FlatButton:
            return windowClass == "Button" && buttonType == BS_OWNERDRAW;
        case ControlKind::PushButton:
            return windowClass == "Button" && buttonType == BS_PUSHBUTTON;
        case ControlKind::CheckBox:
            return windowClass == "Button" && buttonType == BS_CHECKBOX;
        case ControlKind::StatusBar:
            return windowClass == STATUSCLASSNAMEA;
        case ControlKind::ClickArea:
            break;
    }
    return false;
}

// Pixels at 96 DPI as the forms should show them at `dpi`: exact at 96 DPI, within a pixel of
// the rounding elsewhere.
struct AtDpi {
    int dpi = kDefaultDpi;
    // Left unrounded so that the slack alone decides what passes: 11 pixels at 120 DPI give 13.75,
    // and both 13 and 14 lie within 1 of it.
    double operator()(int pixels) const { return pixels * dpi / 96.0; }
    double slack() const { return dpi == kDefaultDpi ? 0 : 1; }
};

// Turns screen coordinates into client coordinates of the form, which the descriptions use.
// MapWindowPoints takes the rectangle as two points, top left and bottom right, hence the count of
// 2.
RECT ClientPlace(HWND form, HWND control) {
    RECT place{};
    ::GetWindowRect(control, &place);
    ::MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// The width of the control's text in its font.
int TextWidth(HWND control) {
    const std::string text = WindowText(control);
    SIZE extent{};
    HDC dc = ::GetDC(control);
    HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(control, WM_GETFONT, 0, 0)));
    ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    return static_cast<int>(extent.cx);
}

void ExpectPlace(HWND form, HWND control, const ControlDescription& description, AtDpi at) {
    const RECT actual = ClientPlace(form, control);
    const RECT place = ToRect(description.place);
    EXPECT_NEAR(actual.left, at(place.left), at.slack());
    // For a line one horizontal edge counts: the bottom for BottomLine, the top for TopLine. The
    // opposite edge is not compared, so the height of the etched static is free.
    switch (description.kind) {
        case ControlKind::BottomLine:
        case ControlKind::TopLine:
            EXPECT_NEAR(description.kind == ControlKind::BottomLine ? actual.bottom : actual.top,
                        at(description.kind == ControlKind::BottomLine ? place.bottom : place.top),
                        at.slack());
            // Wine's etched static widens itself by its edge (2 pixels past the rounded edge).
            EXPECT_NEAR(actual.right, at(place.right), 2 + at.slack() / 2);
            break;
        default:
            EXPECT_NEAR(actual.top, at(place.top), at.slack());
            EXPECT_NEAR(actual.bottom, at(place.bottom), at.slack());
            if (!description.look.sizedToText) {
                EXPECT_NEAR(actual.right, at(place.right), at.slack());
            } else {
                // The described right edge does not hold for a control sized to its text, whose
                // width depends on the font at this DPI.
                EXPECT_GE(actual.right - actual.left, TextWidth(control)) << "text cut off";
            }
            break;
    }
}

// The status bar's panel edges; the last panel runs to the window's edge.
void ExpectPanelEdges(HWND bar, const WindowDescription& window, AtDpi at) {
    // SB_GETPARTS fills at most this many edges but returns the full count of parts. A description
    // with more than 8 panels needs a larger array, since the loop below indexes it by panel.
    std::array<int, 8> edges{};
    ASSERT_EQ(static_cast<std::size_t>(::SendMessageA(bar, SB_GETPARTS, edges.size(),
                                                      reinterpret_cast<LPARAM>(edges.data()))),
              window.statusPanels.size());
    int right = 0;
    for (std::size_t i = 0; i + 1 < window.statusPanels.size(); ++i) {
        // Widths are added up before scaling, so rounding does not pile up from panel to panel:
        // widths of 50 and 61 expect the second edge at 111 * 1.25 = 138.75 at 120 DPI.
        right += window.statusPanels[i].width;
        EXPECT_NEAR(edges[i], at(right), at.slack()) << "panel " << i;
    }
    EXPECT_EQ(edges[window.statusPanels.size() - 1], -1);
}

const char* FaceName(Face face) {
    return face == Face::Mono ? "Courier New" : face == Face::Hint ? "Segoe UI" : "MS Sans Serif";
}

DWORD AlignmentStyle(Align align) {
    return align == Align::Centre  ? SS_CENTER
           : align == Align::Right ? SS_RIGHT
                                   : SS_LEFTNOWORDWRAP;
}

// The text colour the form gives a static control when it is drawn.
COLORREF DrawnTextColour(HWND form, HWND control) {
    // Sends the message a static control sends its parent before painting. The colour 1, 2, 3 set
    // first is a marker: if the form sets no colour, it comes back and is not taken for red.
    HDC dc = ::GetDC(control);
    ::SetTextColor(dc, RGB(1, 2, 3));
    ::SendMessageA(form, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(control));
    const COLORREF colour = ::GetTextColor(dc);
    ::ReleaseDC(control, dc);
    return colour;
}

void ExpectLook(HWND form, HWND control, const ControlDescription& description, AtDpi at) {
    if (description.kind == ControlKind::BottomLine || description.kind == ControlKind::TopLine) {
        return;  // no text
    }
    LOGFONTA font{};
    auto* handle = reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0));
    ASSERT_NE(handle, nullptr);
    ::GetObjectA(handle, sizeof(font), &font);
    // GetObjectA gives the font as it was asked for, so the face matches even when the system
    // draws with a substitute.
    EXPECT_STREQ(font.lfFaceName, FaceName(description.look.face));
    // 11 pixels at 96 DPI; elsewhere less than a pixel below 11 scaled, never above it (a text
    // would then outgrow its label).
    EXPECT_LE(-font.lfHeight, at(11));
    // Together the bounds allow one whole number, the scaled height rounded down: 11 at 96 DPI, 13
    // at 120 (13.75) and 16 at 144 (16.5). lfHeight is negative when it gives the character
    // height.
    EXPECT_GT(-font.lfHeight, at(11) - 1);
    EXPECT_EQ(font.lfWeight >= FW_BOLD, description.look.bold);
    if (description.kind == ControlKind::Label) {
        EXPECT_EQ(StyleOf(control) & SS_TYPEMASK, AlignmentStyle(description.look.align));
        EXPECT_EQ(DrawnTextColour(form, control) == RGB(255, 0, 0),
                  description.look.colour == Colour::Red);
    }
}

// Edits and the status bar are left out; the panel texts have a test of their own. A label with an
// empty caption passes with any text, and a label text shorter than its caption fails because
// substr then returns the short text.
void ExpectCaption(HWND control, const ControlDescription& description) {
    const std::string text = WindowText(control);
    const std::string caption(description.caption);
    if (description.kind == ControlKind::Label) {
        // Labels the program fills at start keep their caption as the beginning.
        EXPECT_EQ(text.substr(0, caption.size()), caption) << text;
    } else if (description.kind != ControlKind::Edit &&
               description.kind != ControlKind::StatusBar) {
        EXPECT_EQ(text, caption);
    }
}

void ExpectStart(HWND control, const ControlDescription& description) {
    const DWORD style = StyleOf(control);
    // Reads the control's own style bit instead of IsWindowVisible, which also asks the parents
    // and would say no for the controls of a hidden form.
    EXPECT_EQ((style & WS_VISIBLE) != 0, description.start.shown);
    EXPECT_EQ(::IsWindowEnabled(control) != FALSE, description.start.enabled);
    EXPECT_EQ(style & WS_TABSTOP, 0u) << "takes part in tab navigation";
    if (description.kind == ControlKind::Edit) {
        EXPECT_EQ((style & ES_READONLY) != 0, description.start.readOnly);
    }
}

// Works from description to window, looking controls up by the id FormControls gives their names;
// `controls` must therefore start at the same first id as the form. Windows on the form that no
// description names are not looked at.
void ExpectBuiltAsDescribed(HWND form, const FormControls& controls, AtDpi at = {}) {
    const WindowDescription& window = controls.window();
    EXPECT_EQ(WindowText(form), window.caption);
    RECT client{};
    ::GetClientRect(form, &client);
    EXPECT_NEAR(client.right, at(window.clientWidth), at.slack());
    EXPECT_NEAR(client.bottom, at(window.clientHeight), at.slack());
    for (const ControlDescription& description : window.controls) {
        SCOPED_TRACE(std::string(window.name) + "." + std::string(description.name));
        if (description.kind == ControlKind::ClickArea) {
            continue;  // the form itself takes those clicks
        }
        HWND control = ::GetDlgItem(form, controls.id(description.name));
        // The later checks need the handle. A fatal assertion returns from this function, so the
        // remaining descriptions go unchecked after a missing control, while the calling test
        // continues.
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(IsOfKind(control, description.kind)) << ClassOf(control);
        ExpectPlace(form, control, description, at);
        ExpectLook(form, control, description, at);
        if (description.kind == ControlKind::StatusBar) {
            ExpectPanelEdges(control, window, at);
        }
        ExpectCaption(control, description);
        ExpectStart(control, description);
    }
}

// Real forms over a fake platform, made anew for each test. Members are destroyed in reverse
// order, so form1 goes before the forms and the loop it was given, and these go before tacho and
// fake.
class Win32ViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(tacho.FormCreate(), Tachograph::StartResult::Started);
        // Registers the window classes of the status bar and the tooltip, which must exist before
        // a form creates such controls.
        INITCOMMONCONTROLSEX common{sizeof(common), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
        ::InitCommonControlsEx(&common);
        form3 = std::make_unique<TForm3>(instance, tacho);
        form4 = std::make_unique<TForm4>(instance, tacho);
        form1 = std::make_unique<TForm1>(instance, tacho, *form3, *form4, loop);
    }

    fake::FakePlatform fake;
    Tachograph tacho{fake.ports()};
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    MessageLoop loop;
    std::unique_ptr<TForm3> form3;
    std::unique_ptr<TForm4> form4;
    std::unique_ptr<TForm1> form1;
};

TEST_F(Win32ViewsTest, MainWindowIsBuiltAsDescribed) {
    ExpectBuiltAsDescribed(form1->handle(), FormControls(kMainWindow, kForm1FirstControl));
}

TEST_F(Win32ViewsTest, HotkeyDialogIsBuiltAsDescribed) {
    ExpectBuiltAsDescribed(form3->handle(), FormControls(kHotkeyDialog, kForm3FirstControl));
}

TEST_F(Win32ViewsTest, WebViewWindowIsBuiltAsDescribed) {
    ExpectBuiltAsDescribed(form4->handle(), FormControls(kWebViewWindow, kForm4FirstControl));
}

TEST_F(Win32ViewsTest, StatusBarPanelsRunToTheWindowsEdge) {
    const FormControls controls(kMainWindow, kForm1FirstControl);
    HWND bar = ::GetDlgItem(form1->handle(), controls.id("StatusBar1"));
    ASSERT_EQ(static_cast<std::size_t>(::SendMessageA(bar, SB_GETPARTS, 0, 0)),
              kStatusBar1Panels.size());
    int left = 0;
    for (std::size_t i = 0; i < kStatusBar1Panels.size(); ++i) {
        SCOPED_TRACE(i);
        const StatusPanel& panel = kStatusBar1Panels[i];
        // SB_GETTEXTA takes no buffer size, so this must hold the longest panel text with its tabs
        // and the terminating zero.
        char text[128] = {};
        ::SendMessageA(bar, SB_GETTEXTA, i, reinterpret_cast<LPARAM>(text));
        // A status bar takes leading tabs as alignment: one centres the text, two put it to the
        // right. They are part of the stored text, so they come back with it.
        const std::string prefix = panel.align == Align::Centre  ? "\t"
                                   : panel.align == Align::Right ? "\t\t"
                                                                 : "";
        EXPECT_EQ(std::string(text), prefix + std::string(panel.text));
        RECT part{};
        ::SendMessageA(bar, SB_GETRECT, i, reinterpret_cast<LPARAM>(&part));
        EXPECT_GE(part.left, left);
        left = part.right;
    }
    RECT barRect{};
    ::GetClientRect(bar, &barRect);
    EXPECT_GE(left, barRect.right - 2);
}

// The text of the tooltip `form` keeps over `control`.
std::string ToolTipText(HWND form, HWND control) {
    // Carries the owner in and the tooltip out. EnumThreadWindows wants a plain function pointer,
    // so the lambda captures nothing and reaches this pair through its LPARAM.
    std::pair<HWND, HWND> found{form, nullptr};
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto& [owner, tooltip] = *reinterpret_cast<std::pair<HWND, HWND>*>(data);
            char name[64] = {};
            ::GetClassNameA(window, name, sizeof(name));
            if (std::string(name) == TOOLTIPS_CLASSA && ::GetWindow(window, GW_OWNER) == owner) {
                tooltip = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (found.second == nullptr) {
        return "(no tooltip)";
    }
    char text[256] = {};
    TOOLINFOA tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = form;
    // The tool is looked up by hwnd and uId together, so the form must have added it with the
    // control's handle as its id.
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text;
    ::SendMessageA(found.second, TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&tool));
    return text;
}

TEST_F(Win32ViewsTest, TrayIconComesBackWhenTheTaskBarIsCreatedAgain) {
    const MSG escape{form1->handle(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    ASSERT_TRUE(form1->PreviewKey(escape));
    ASSERT_FALSE(::IsWindowVisible(form1->handle())) << "no notification area to hide into";
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof(icon);
    icon.hWnd = form1->handle();
    icon.uID = 1;
    // What a restarting Explorer loses.
    ASSERT_TRUE(::Shell_NotifyIconW(NIM_DELETE, &icon));
    // With no uFlags set, NIM_MODIFY changes nothing and serves as a probe for whether the icon
    // exists. Its failure here shows that the icon is gone, so the later success must come from
    // handling the message.
    ASSERT_FALSE(::Shell_NotifyIconW(NIM_MODIFY, &icon));

    ::SendMessageA(form1->handle(), ::RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    // The message is sent, not posted, so the form has handled it by now. Its id comes from the
    // registered name and is the same for whoever registers that string.
    EXPECT_TRUE(::Shell_NotifyIconW(NIM_MODIFY, &icon));
}

TEST_F(Win32ViewsTest, SaveFailureNoteEndsInAnEllipsisAndItsTooltipHoldsTheWholeText) {
    fake.files.failWrites = true;
    ASSERT_FALSE(tacho.panel().Button2Click().ok);
    ::SendMessageA(form1->handle(), WM_TIMER, 2, 0);  // Timer2 shows the note
    const FormControls controls(kMainWindow, kForm1FirstControl);
    HWND note = ::GetDlgItem(form1->handle(), controls.id("SaveProblem"));
    const std::string whole = "Saving failed: config.cfg: No space left on device";
    EXPECT_EQ(WindowText(note), whole);
    EXPECT_NE(StyleOf(note) & SS_ENDELLIPSIS, 0u);
    EXPECT_EQ(ToolTipText(form1->handle(), note), whole);
}

// The DPI the Wine prefix sets for the screen.
int ScreenDpi() {
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi;
}

// FormsFollowTheDpiSetForTheScreen runs this at each DPI of its table.
TEST_F(Win32ViewsTest, FormsAreBuiltAtTheScreensDpi) {
    const int dpi = ScreenDpi();
    // When set, the variable guards against a run that stayed at another DPI and would pass
    // against that one; when unset, the test takes the DPI it finds.
    if (const char* expected = std::getenv("DROVANA_EXPECT_DPI"); expected != nullptr) {
        ASSERT_EQ(dpi, std::atoi(expected)) << "the prefix's LogPixels was not taken";
    }
    ExpectBuiltAsDescribed(form1->handle(), FormControls(kMainWindow, kForm1FirstControl), {dpi});
    ExpectBuiltAsDescribed(form3->handle(), FormControls(kHotkeyDialog, kForm3FirstControl), {dpi});
}

struct DpiCase {
    const char* scale;
    int dpi;
};

constexpr std::array<DpiCase, 3> kScreenDpiCases = {{
    {.scale = "100 %", .dpi = 96},
    {.scale = "125 %", .dpi = 120},
    {.scale = "150 %", .dpi = 144},
}};

// Wine reads the DPI once per process from the registry of its prefix: each row's forms are built
// by this test program started anew in a prefix of its own at the row's DPI.
TEST(Win32ViewsDpiTest, FormsFollowTheDpiSetForTheScreen) {
    const std::string folder = "/tmp/" + testing::UniqueName("drovana-views-dpi");
    const std::string runner = std::string("/bin/sh '") + DROVANA_RUN_AT_DPI + "' '" + folder + "'";
    // The destructor stops the prefix even when a fatal assertion returns from the test in the
    // middle of the table. It holds a reference, so runner must be declared before it.
    struct StopPrefix {
        const std::string& runner;
        ~StopPrefix() { testing::RunUnixCommand(runner + " stop"); }
    } stop{runner};
    for (const DpiCase& row : kScreenDpiCases) {
        SCOPED_TRACE(row.scale);
        const std::string dpi = std::to_string(row.dpi);
        // The filter must match the test's name: when no test matches, googletest by default runs
        // nothing and still exits with 0.
        ASSERT_TRUE(testing::RunUnixCommand(
            runner + " " + dpi + " '" + DROVANA_VIEWS_TEST_PROGRAM +
                "' --gtest_filter=Win32ViewsTest.FormsAreBuiltAtTheScreensDpi",
            std::chrono::minutes(2)));
        const std::string result = testing::ReadFileBytes("Z:" + folder + "/" + dpi + ".rc");
        EXPECT_EQ(result, "0\n") << testing::ReadFileBytes("Z:" + folder + "/" + dpi + ".out");
    }
}

// The frame Windows suggests with WM_DPICHANGED: the same top left corner, the client area scaled.
RECT SuggestedFrame(HWND form, const WindowDescription& window, int dpi) {
    RECT frame{0, 0, ::MulDiv(window.clientWidth, dpi, 96), ::MulDiv(window.clientHeight, dpi, 96)};
    ::AdjustWindowRectEx(&frame, StyleOf(form), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrA(form, GWL_EXSTYLE)));
    // AdjustWindowRectEx grows the rectangle outwards from 0, 0, so its left and top come out at
    // or below zero; the shift puts its corner on the window's present one and keeps the size.
    RECT now{};
    ::GetWindowRect(form, &now);
    ::OffsetRect(&frame, now.left - frame.left, now.top - frame.top);
    return frame;
}

std::set<HFONT> FontsOfControls(HWND form) {
    std::set<HFONT> fonts;
    for (HWND child = ::GetWindow(form, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (auto* font = reinterpret_cast<HFONT>(::SendMessageA(child, WM_GETFONT, 0, 0))) {
            fonts.insert(font);
        }
    }
    return fonts;
}

// Moved to a screen at 150 %, then 125 %, then back to 100 %.
constexpr std::array<int, 3> kDpiChanges = {144, 120, 96};

TEST_F(Win32ViewsTest, DpiChangesMoveEveryControlToItsScaledPlaceAndFreeTheOldFonts) {
    const std::array<FormControls, 2> forms = {FormControls(kMainWindow, kForm1FirstControl),
                                               FormControls(kHotkeyDialog, kForm3FirstControl)};
    const std::array<HWND, 2> handles = {form1->handle(), form3->handle()};
    for (std::size_t i = 0; i < forms.size(); ++i) {
        for (const int dpi : kDpiChanges) {
            SCOPED_TRACE(std::string(forms[i].window().name) + " at " + std::to_string(dpi));
            // Taken before the message, while the old fonts are still in use; the check for an
            // empty set keeps the last loop from passing without looking at a font.
            const std::set<HFONT> before = FontsOfControls(handles[i]);
            ASSERT_FALSE(before.empty());
            RECT suggested = SuggestedFrame(handles[i], forms[i].window(), dpi);
            ::SendMessageA(handles[i], WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                           reinterpret_cast<LPARAM>(&suggested));
            RECT frame{};
            ::GetWindowRect(handles[i], &frame);
            EXPECT_TRUE(::EqualRect(&frame, &suggested));
            // Places are compared with the description, not with the previous size, so errors
            // adding up over several changes would show, most strictly back at 96 DPI, where the
            // slack is 0.
            ExpectBuiltAsDescribed(handles[i], forms[i], {dpi});
            for (HFONT old : before) {
                // GetObjectType returns 0 for a handle that names no live object, which is the
                // case once the font is deleted.
                EXPECT_EQ(::GetObjectType(old), 0u) << "a font of the old DPI is left";
            }
        }
    }
}

TEST_F(Win32ViewsTest, ClickJustBelowTheRecordedKeysClearsThemAtTheNewDpi) {
    RECT suggested = SuggestedFrame(form3->handle(), kHotkeyDialog, 144);
    ::SendMessageA(form3->handle(), WM_DPICHANGED, MAKEWPARAM(144, 144),
                   reinterpret_cast<LPARAM>(&suggested));
    tacho.recorder().FormShow(tacho.settings());
    tacho.recorder().FormKeyDown(VK_F12);
    ASSERT_EQ(tacho.recorder().edit1(), "[F12]");
    // The click area reaches 4 pixels below Edit1 at 96 DPI (16, 32 to 305, 57): 300, 80 lies
    // inside it only at 150 %.
    ::SendMessageA(form3->handle(), WM_LBUTTONDOWN, 0, MAKELPARAM(300, 80));
    // In 96 DPI terms the point is 200, 53.3 (divided by 1.5), which lies between 32 and 57 in
    // height; with an unscaled area, 80 would be below 57 and the click would miss.
    EXPECT_EQ(tacho.recorder().edit1(), "");
}

}  // namespace
}  // namespace drovana::win32
