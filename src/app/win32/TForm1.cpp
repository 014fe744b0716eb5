/*
 * Runs the main window: it shows what Tachograph reports and hands the user's input back to it.
 * Window messages arrive in handle(), the keys of the edits in handleEdit(); both turn input into
 * events for onControlEvent(), which lets the settings panel decide and carries out the outcome. A
 * 500 ms timer advances the core and then redraws the status lines and notices. closeProgram(),
 * which may be called off, and endProgram(), which may not, both set `closing_` and finish in
 * leave(), where destroying the window posts the quit message.
 */
#include "app/win32/TForm1.h"

#include <commctrl.h>

#include <ctime>

#include "app/LogLine.h"
#include "app/MainWindow.h"
#include "app/Tachograph.h"
#include "app/win32/ControlIds.h"
#include "app/win32/MessageLoop.h"
#include "app/win32/TForm3.h"
#include "app/win32/TForm4.h"
#include "platform/win32/AnsiText.h"

namespace drovana::win32 {
namespace {

// The log line goes out with the system's own call: the C++ streams would bring in a megabyte of
// locale code. A program started without a console or a file behind it has no such handle.
void WriteToStandardError(const std::string& text) {
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    // WriteFile requires this pointer when the call is not overlapped. The result is not looked
    // at, as there is nowhere left to report a failed log line.
    DWORD written = 0;
    if (error != nullptr && error != INVALID_HANDLE_VALUE) {
        ::WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
}

constexpr const char* kWindowClass = "DrovanaTForm1";
// No WS_VISIBLE, so the window stays hidden until show(), and no sizing border, as the layout is
// fixed.
constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// A tool window has no taskbar button and is left out of Alt+Tab, so once it is hidden the tray
// icon is the way back.
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;
constexpr UINT_PTR kTimer2 = 2;
constexpr UINT kTrayMessage = WM_APP + 1;
constexpr UINT kNoticeMessage = WM_APP + 2;
// The shell tells a window's icons apart by id, so the notice icon needs its own beside
// RxTrayIcon1.
constexpr UINT kNoticeIconId = 2;
constexpr int kEscape = 27;

// Writing only a changed text spares a repaint on every tick. It also keeps the caret of an edit
// in place and ends the circle in which setting a text sends EN_CHANGE, which leads to a redraw,
// which sets the text.
void SetText(HWND control, const std::string& text) {
    if (WindowText(control) != text) {
        ::SetWindowTextA(control, text.c_str());
    }
}

ATOM RegisterForm1Class(HINSTANCE instance, HICON icon, HICON smallIcon, WNDPROC proc) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hIconSm = smallIcon;
    windowClass.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    windowClass.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = kWindowClass;
    return ::RegisterClassExA(&windowClass);
}

}  // namespace

TForm1::TForm1(HINSTANCE instance, Tachograph& tachograph, TForm3& hotkeyDialog,
               TForm4& webViewWindow, MessageLoop& loop)
    : tachograph_(tachograph),
      hotkeyDialog_(hotkeyDialog),
      webViewWindow_(webViewWindow),
      loop_(loop),
      controls_(kMainWindow, kForm1FirstControl) {
    icon_ = static_cast<HICON>(::LoadImageA(instance, MAKEINTRESOURCEA(kIconResource), IMAGE_ICON,
                                            ::GetSystemMetrics(SM_CXICON),
                                            ::GetSystemMetrics(SM_CYICON), 0));
    smallIcon_ = static_cast<HICON>(::LoadImageA(instance, MAKEINTRESOURCEA(kIconResource),
                                                 IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                 ::GetSystemMetrics(SM_CYSMICON), 0));
    RegisterForm1Class(instance, icon_, smallIcon_, &FormWindowProc<TForm1>);
    // handle() already receives messages during this call, before RxTrayIcon1 is made and the
    // controls are built, so its handling of creation messages must not use them.
    window_ = CreateForm(instance, kWindowClass, kMainWindow, kStyle, kExStyle, this);
    RxTrayIcon1 = std::make_unique<TrayIcon>(window_, kTrayMessage, smallIcon_);
    // The tooltip and the subclassing below need the child windows that this creates.
    scale_.build(window_, controls_);
    problemTip_ = MakeToolTip(window_, control("SaveProblem"));
    for (const ControlDescription& description : kMainWindow.controls) {
        if (description.kind == ControlKind::Edit) {
            ::SetWindowSubclass(control(description.name), &TForm1::EditProc,
                                static_cast<UINT_PTR>(controls_.id(description.name)),
                                reinterpret_cast<DWORD_PTR>(this));
        }
    }
    // Filling an edit sends EN_CHANGE, which runs onControlEvent() while the constructor is still
    // at work, so whatever that uses has to be ready by here.
    refreshSettingsPanel();
    refreshFromCore();
    ::SetTimer(window_, kTimer2, 500, nullptr);
}

TForm1::~TForm1() {
    // The icons were made with `window_` and `smallIcon_`, so they go before either is destroyed.
    noticeIcon_.reset();
    RxTrayIcon1.reset();
    if (window_ != nullptr) {
        ::DestroyWindow(window_);
    }
    // Loaded without LR_SHARED, these icons are the form's to destroy, and only after the window
    // that shows them is gone.
    for (HICON icon : {icon_, smallIcon_}) {
        if (icon != nullptr) {
            ::DestroyIcon(icon);
        }
    }
}

void TForm1::show() {
    ::ShowWindow(window_, SW_SHOW);
    ::SetForegroundWindow(window_);
}

LRESULT TForm1::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // `taskbarCreated_` is known only at run time, so it cannot be a case label. Without the test
    // for 0, an unset value would match WM_NULL.
    if (message == taskbarCreated_ && taskbarCreated_ != 0) {
        RxTrayIcon1->restore();
        return 0;
    }
    switch (message) {
        case WM_TIMER:
            if (wParam == kTimer2) {
                Timer2Timer();
            }
            return 0;
        case WM_COMMAND:
            onCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_DRAWITEM:
            controls_.drawFlatButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_DPICHANGED:
            // Both halves of wParam hold the same DPI, so either would do.
            scale_.change(window_, controls_, HIWORD(wParam),
                          *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_CTLCOLORSTATIC:
            if (HBRUSH brush = controls_.colourLabel(wParam, lParam)) {
                return reinterpret_cast<LRESULT>(brush);
            }
            break;
        case kTrayMessage:
            RxTrayIcon1Click(static_cast<UINT>(lParam));
            return 0;
        // The notice icon exists for one balloon only and goes when that balloon times out, is
        // clicked or is hidden.
        case kNoticeMessage:
            if (LOWORD(lParam) == NIN_BALLOONTIMEOUT || LOWORD(lParam) == NIN_BALLOONUSERCLICK ||
                LOWORD(lParam) == NIN_BALLOONHIDE) {
                noticeIcon_.reset();
            }
            return 0;
        // Not passed on: DefWindowProc would destroy the window even when closeProgram() has
        // decided to stay.
        case WM_CLOSE:
            closeProgram();
            return 0;
        // wParam is FALSE when the session goes on after all. Otherwise the work must be finished
        // before returning, because Windows may end the process afterwards.
        case WM_ENDSESSION:
            // The session ends like the close box (save, then backup) but never stays: a save
            // that fails leaves the accounts in the rescue copy.
            if (wParam != FALSE) {
                endProgram();
            }
            return 0;
        case WM_DESTROY:
            ::KillTimer(window_, kTimer2);
            ::PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcA(window_, message, wParam, lParam);
}

LRESULT CALLBACK TForm1::EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR subclass, DWORD_PTR self) {
    // `self` is the form pointer given to SetWindowSubclass and `subclass` the control id, so one
    // procedure serves all the edits.
    return reinterpret_cast<TForm1*>(self)->handleEdit(edit, static_cast<int>(subclass), message,
                                                       wParam, lParam);
}

LRESULT TForm1::handleEdit(HWND edit, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    const ControlDescription* source = controls_.find(id);
    switch (message) {
        case WM_CHAR: {
            const ControlEvent press{.kind = ControlEvent::Kind::KeyPress,
                                     .key = static_cast<char>(wParam)};
            // Returning 0 swallows the character: the edit does not see a key that the panel
            // refuses. Backspace also comes as WM_CHAR, with code 8, so the panel decides on it
            // too.
            if (source != nullptr && !onControlEvent(source->name, press)) {
                return 0;
            }
            break;
        }
        case WM_KEYUP: {
            // The edit handles the key first, since the panel's answer may rewrite its text.
            const LRESULT result = ::DefSubclassProc(edit, message, wParam, lParam);
            if (source != nullptr) {
                onControlEvent(source->name, {.kind = ControlEvent::Kind::KeyUp});
            }
            return result;
        }
        // A subclass has to be removed before its window is gone; the message then still travels
        // on to the edit's own procedure.
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(edit, &TForm1::EditProc, static_cast<UINT_PTR>(id));
            break;
        default:
            break;
    }
    return ::DefSubclassProc(edit, message, wParam, lParam);
}

void TForm1::onCommand(int id, int code) {
    const ControlDescription* source = controls_.find(id);
    // Commands from elsewhere end here: Esc can arrive as IDCANCEL, which is 2, and 2 - 100 is no
    // index.
    if (source == nullptr) {
        return;
    }
    // BN_CLICKED and STN_CLICKED are both 0, so a click on a label with SS_NOTIFY reaches the
    // panel as a Click too.
    if (code == EN_CHANGE) {
        onControlEvent(source->name, {.kind = ControlEvent::Kind::TextChanged,
                                      .text = WindowText(control(source->name))});
    } else if (code == BN_CLICKED) {
        onControlEvent(source->name, {.kind = ControlEvent::Kind::Click});
    }
}

// Every event of a settings panel control goes through here, and so does its redraw.
bool TForm1::onControlEvent(std::string_view name, const ControlEvent& event) {
    // The outcome is carried out in a fixed order: the redraw first, so that the panel is up to
    // date behind any box or dialog that then holds up this call. The result matters only for a
    // KeyPress; the other callers ignore it.
    const ControlEventOutcome outcome = tachograph_.panel().HandleEvent(name, event);
    if (outcome.redraw) {
        refreshSettingsPanel();
    }
    // `saved` is empty when the event saved nothing, which is not a failure.
    if (outcome.saved && !outcome.saved->ok) {
        showSaveFailure(outcome.saved->error);
    }
    if (outcome.showHotkeyDialog) {
        hotkeyDialog_.ShowModal(window_, loop_);
    }
    if (outcome.showWebViewWindow) {
        webViewWindow_.ShowModal(window_, loop_);
    }
    return outcome.keyPasses;
}

void TForm1::refreshSettingsPanel() {
    for (const ControlView& view : tachograph_.panel().controlViews()) {
        HWND shown = control(view.name);
        // A view without a text or a check state leaves that part of the control as it is;
        // `enabled` is applied every time.
        if (view.text) {
            SetText(shown, *view.text);
        }
        if (view.checked) {
            ::SendMessageA(shown, BM_SETCHECK, *view.checked ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ::EnableWindow(shown, view.enabled);
    }
}

// SW_SHOWNA shows a label without activating anything, so a tick does not take the focus from the
// user.
void TForm1::refreshFromCore() {
    const StatusLines& lines = tachograph_.statusLines();
    SetText(control("Label10"), lines.label10);
    SetText(control("Label11"), lines.label11);
    SetText(control("Label12"), lines.label12);
    SetText(control("Label13"), lines.label13);
    SetText(control("Label7"), tachograph_.label7());
    SetText(control("Label15"), lines.label15);
    ::ShowWindow(control("Label15"), lines.label15Visible ? SW_SHOWNA : SW_HIDE);
    ::ShowWindow(control("Label14"), tachograph_.label14Visible() ? SW_SHOWNA : SW_HIDE);
    const std::string problem = tachograph_.problem();
    // Label and tooltip are touched only when the problem changes. An empty problem at the start
    // equals the empty `shownProblem_`, so the label then keeps the state its description gave it.
    if (problem != shownProblem_) {
        shownProblem_ = problem;
        SetText(control("SaveProblem"), problem);
        SetToolTipText(problemTip_, control("SaveProblem"), problem);
        ::ShowWindow(control("SaveProblem"), problem.empty() ? SW_HIDE : SW_SHOWNA);
    }
    showNotices();
}

void TForm1::showNotices() {
    // Each notice goes to standard error; only a kind that has a title is shown on the desktop as
    // well.
    for (const Notice& notice : tachograph_.TakeNotices()) {
        WriteToStandardError(LogLine(std::time(nullptr), notice.text) + "\n");
        if (const std::string_view title = NoticeTitle(notice.kind); !title.empty()) {
            showDesktopNotice(title, notice.text);
        }
    }
}

void TForm1::showDesktopNotice(std::string_view noticeTitle, const std::string& text) {
    const std::wstring title = AnsiToWide(noticeTitle);
    const std::wstring body = AnsiToWide(text);
    if (RxTrayIcon1->showBalloon(title, body)) {
        return;
    }
    // The assignment lets go of an earlier notice icon before the new one is made active, so two
    // do not compete for kNoticeIconId.
    noticeIcon_ = std::make_unique<TrayIcon>(window_, kNoticeMessage, smallIcon_, kNoticeIconId);
    // Without a balloon no closing message would come to remove the icon, so it is dropped here.
    if (!noticeIcon_->setActive(true) || !noticeIcon_->showBalloon(title, body)) {
        noticeIcon_.reset();
    }
}

// `closing_` counts while closeProgram() has a message box open: the box's own loop still delivers
// WM_TIMER, and the core must not advance in the middle of CloseByUser().
void TForm1::Timer2Timer() {
    // Nothing inside a tick pumps messages, so this guard never trips; it keeps it so.
    if (closing_ || inTick_) {
        return;
    }
    inTick_ = true;
    tachograph_.Timer2Timer();
    refreshFromCore();
    inTick_ = false;
}

// Takes Esc only when this window or one of its children has the key, so other windows keep
// theirs. Returning true stops the message before IsDialogMessage can turn it into IDCANCEL.
bool TForm1::PreviewKey(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_ESCAPE || window_ == nullptr) {
        return false;
    }
    if (message.hwnd != window_ && !::IsChild(window_, message.hwnd)) {
        return false;
    }
    FormKeyDown(kEscape);
    return true;
}

void TForm1::FormKeyDown(int key) {
    if (key == kEscape) {
        hideToTray();
    }
}

void TForm1::hideToTray() {
    if (RxTrayIcon1->setActive(true)) {
        ::ShowWindow(window_, SW_HIDE);
    }
    // Without a notification area there would be no way back: the window stays.
}

void TForm1::RxTrayIcon1Click(UINT mouseMessage) {
    switch (mouseMessage) {
        // The window is shown before the icon goes, so there is no moment with neither.
        case WM_LBUTTONUP:
            ::ShowWindow(window_, SW_SHOW);
            ::SetForegroundWindow(window_);
            RxTrayIcon1->setActive(false);
            break;
        case WM_RBUTTONUP:
            closeProgram();
            break;
        default:
            break;
    }
}

// False means that the program stays open; a second call during closing returns true at once.
bool TForm1::closeProgram() {
    if (closing_) {
        return true;
    }
    // Set before any dialog opens, because a dialog's loop can deliver another WM_CLOSE or a timer
    // tick.
    closing_ = true;
    // With the window hidden in the tray, the boxes get no owner.
    HWND owner = ::IsWindowVisible(window_) ? window_ : nullptr;
    const Tachograph::CloseDialogs dialogs{
        [this](const std::string& error) { showSaveFailure(error); },
        [owner](const std::string& question) {
            // MB_DEFBUTTON2 makes No the default, so pressing Enter by habit does not answer Yes.
            return ::MessageBoxA(owner, question.c_str(), std::string(kProgramName).c_str(),
                                 MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2) == IDYES;
        },
        [owner](const std::string& text) {
            ::MessageBoxA(owner, text.c_str(), std::string(kProgramName).c_str(),
                          MB_ICONERROR | MB_OK);
        }};
    std::string report;
    if (!tachograph_.CloseByUser(dialogs, report)) {
        // Lets the ticks run again and a later close be tried.
        closing_ = false;
        return false;
    }
    SayOnStandardError(report);
    leave();
    return true;
}

// Asks nothing and cannot be called off, so it opens no box that could hold up the end of the
// session.
void TForm1::endProgram() {
    if (closing_) {
        return;
    }
    closing_ = true;
    SayOnStandardError(tachograph_.EndForced().report);
    leave();
}

void TForm1::leave() {
    // The icon goes while its window still exists. DestroyWindow then runs WM_DESTROY and
    // WM_NCDESTROY before it returns, so `window_` must not be used after it.
    RxTrayIcon1->setActive(false);
    ::DestroyWindow(window_);
}

void TForm1::showSaveFailure(const std::string& error) {
    // Refreshed first, because the box blocks until it is answered, and during closing no tick
    // would update the labels behind it.
    refreshFromCore();
    ShowError(::IsWindowVisible(window_) ? window_ : nullptr, SaveFailureMessage(error));
}

}  // namespace drovana::win32
