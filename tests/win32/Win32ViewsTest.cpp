// The Win32 windows built in this process against their descriptions (kind, place, caption,
// look, start state), with the fake platform under them.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>
#include <shellapi.h>

#include <memory>
#include <string>

#include "app/HotkeyDialog.h"
#include "app/MainWindow.h"
#include "app/Tachograph.h"
#include "app/win32/ControlIds.h"
#include "app/win32/FormBuilder.h"
#include "app/win32/Gdi.h"
#include "app/win32/MessageLoop.h"
#include "app/win32/TForm1.h"
#include "app/win32/TForm3.h"
#include "platform/fake/FakePlatform.h"

namespace drovana::win32 {
namespace {

std::string ClassOf(HWND control) {
    char name[64] = {};
    ::GetClassNameA(control, name, sizeof(name));
    return name;
}

DWORD StyleOf(HWND control) {
    return static_cast<DWORD>(::GetWindowLongPtrA(control, GWL_STYLE));
}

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

RECT ClientPlace(HWND form, HWND control) {
    RECT place{};
    ::GetWindowRect(control, &place);
    ::MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

void ExpectPlace(HWND form, HWND control, const ControlDescription& description) {
    const RECT actual = ClientPlace(form, control);
    const RECT place = ToRect(description.place);
    EXPECT_EQ(actual.left, place.left);
    switch (description.kind) {
        case ControlKind::BottomLine:
        case ControlKind::TopLine:
            EXPECT_EQ(description.kind == ControlKind::BottomLine ? actual.bottom : actual.top,
                      description.kind == ControlKind::BottomLine ? place.bottom : place.top);
            // Wine's etched static widens itself by its edge.
            EXPECT_NEAR(actual.right, place.right, 2);
            break;
        default:
            EXPECT_EQ(actual.top, place.top);
            EXPECT_EQ(actual.bottom, place.bottom);
            if (!description.look.sizedToText) {
                EXPECT_EQ(actual.right, place.right);
            }
            break;
    }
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
    HDC dc = ::GetDC(control);
    ::SetTextColor(dc, RGB(1, 2, 3));
    ::SendMessageA(form, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(control));
    const COLORREF colour = ::GetTextColor(dc);
    ::ReleaseDC(control, dc);
    return colour;
}

void ExpectLook(HWND form, HWND control, const ControlDescription& description) {
    if (description.kind == ControlKind::BottomLine || description.kind == ControlKind::TopLine) {
        return;  // no text
    }
    LOGFONTA font{};
    auto* handle = reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0));
    ASSERT_NE(handle, nullptr);
    ::GetObjectA(handle, sizeof(font), &font);
    EXPECT_STREQ(font.lfFaceName, FaceName(description.look.face));
    EXPECT_EQ(font.lfWeight >= FW_BOLD, description.look.bold);
    if (description.kind == ControlKind::Label) {
        EXPECT_EQ(StyleOf(control) & SS_TYPEMASK, AlignmentStyle(description.look.align));
        EXPECT_EQ(DrawnTextColour(form, control) == RGB(255, 0, 0),
                  description.look.colour == Colour::Red);
    }
}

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
    EXPECT_EQ((style & WS_VISIBLE) != 0, description.start.shown);
    EXPECT_EQ(::IsWindowEnabled(control) != FALSE, description.start.enabled);
    EXPECT_EQ(style & WS_TABSTOP, 0u) << "takes part in tab navigation";
    if (description.kind == ControlKind::Edit) {
        EXPECT_EQ((style & ES_READONLY) != 0, description.start.readOnly);
    }
}

void ExpectBuiltAsDescribed(HWND form, const FormControls& controls) {
    const WindowDescription& window = controls.window();
    EXPECT_EQ(WindowText(form), window.caption);
    RECT client{};
    ::GetClientRect(form, &client);
    EXPECT_EQ(client.right, window.clientWidth);
    EXPECT_EQ(client.bottom, window.clientHeight);
    for (const ControlDescription& description : window.controls) {
        SCOPED_TRACE(std::string(window.name) + "." + std::string(description.name));
        if (description.kind == ControlKind::ClickArea) {
            continue;  // the form itself takes those clicks
        }
        HWND control = ::GetDlgItem(form, controls.id(description.name));
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(IsOfKind(control, description.kind)) << ClassOf(control);
        ExpectPlace(form, control, description);
        ExpectLook(form, control, description);
        ExpectCaption(control, description);
        ExpectStart(control, description);
    }
}

class Win32ViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(tacho.FormCreate(), Tachograph::StartResult::Started);
        INITCOMMONCONTROLSEX common{sizeof(common), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
        ::InitCommonControlsEx(&common);
        form3 = std::make_unique<TForm3>(instance, tacho, fonts);
        form1 = std::make_unique<TForm1>(instance, tacho, *form3, loop, fonts);
    }

    fake::FakePlatform fake;
    Tachograph tacho{fake.ports()};
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    Fonts fonts = Fonts::Create();
    MessageLoop loop;
    std::unique_ptr<TForm3> form3;
    std::unique_ptr<TForm1> form1;
};

TEST_F(Win32ViewsTest, MainWindowIsBuiltAsDescribed) {
    ExpectBuiltAsDescribed(form1->handle(), FormControls(kMainWindow, kForm1FirstControl));
}

TEST_F(Win32ViewsTest, HotkeyDialogIsBuiltAsDescribed) {
    ExpectBuiltAsDescribed(form3->handle(), FormControls(kHotkeyDialog, kForm3FirstControl));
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
        char text[128] = {};
        ::SendMessageA(bar, SB_GETTEXTA, i, reinterpret_cast<LPARAM>(text));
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
    ASSERT_FALSE(::Shell_NotifyIconW(NIM_MODIFY, &icon));

    ::SendMessageA(form1->handle(), ::RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    EXPECT_TRUE(::Shell_NotifyIconW(NIM_MODIFY, &icon));
}

// Keys through the program's own message loop and key preview, as they come from the keyboard.
TEST_F(Win32ViewsTest, HotkeyDialogRecordsTabReturnAndSpaceAndStaysOpen) {
    loop.setKeyPreview([&](const MSG& message) { return form3->PreviewKey(message); });
    tacho.recorder().FormShow(tacho.settings());
    ::ShowWindow(form3->handle(), SW_SHOW);
    for (int key : {VK_TAB, VK_RETURN, VK_SPACE}) {
        ::PostMessageA(form3->handle(), WM_KEYDOWN, static_cast<WPARAM>(key), 0);
    }
    const std::string expected = "[Tab][Return][Space]";
    const DWORD until = ::GetTickCount() + 10000;
    loop.runUntil([&] { return tacho.recorder().edit1() == expected || ::GetTickCount() > until; });
    const FormControls controls(kHotkeyDialog, kForm3FirstControl);
    EXPECT_EQ(WindowText(::GetDlgItem(form3->handle(), controls.id("Edit1"))), expected);
    EXPECT_TRUE(::IsWindowVisible(form3->handle()));
    EXPECT_EQ(tacho.settings().hotkey_tacho, "[123]");
    EXPECT_EQ(fake.files.writeCount, 0);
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

}  // namespace
}  // namespace drovana::win32
