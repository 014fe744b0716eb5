#include "app/win32/TForm1.h"

#include <commctrl.h>

#include <utility>

#include "app/Tachograph.h"
#include "app/win32/ControlIds.h"
#include "app/win32/MessageLoop.h"
#include "app/win32/TForm3.h"

namespace drovana::win32 {
namespace {

constexpr const char* kWindowClass = "DrovanaTForm1";
constexpr const char* kCaption = "Drovana for ETS2/ATS";
constexpr int kClientWidth = 361;
constexpr int kClientHeight = 484;
constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;
constexpr UINT_PTR kTimer2 = 2;
constexpr UINT kTrayMessage = WM_APP + 1;
constexpr int kEscape = 27;
constexpr const char* kCredit = "Drive safe, rest well     ";

struct EditRow {
    const char* caption;
    int top;
};
constexpr std::array<EditRow, 5> kEditRows = {{
    {"Maximal Full day drive time (minutes):", 160},
    {"Maximal One week drive time (minutes):", 184},
    {"Maximal Two weeks drive time (minutes):", 208},
    {"Minimal Full day rest time (minutes):", 264},
    {"Minimal One week rest time (minutes):", 288},
}};

struct CheckRow {
    const char* caption;
    Place place;
};
constexpr std::array<CheckRow, 5> kCheckRows = {{
    {"Use new shift time", {40, 384, 121, 17}},
    {"Use new week time", {176, 384, 129, 17}},
    {"Show remaining time", {40, 408, 129, 17}},
    {"", {176, 408, 17, 17}},
    {"Use speed warning", {192, 408, 121, 17}},
}};

// Fixed-size labels clip a text that does not fit instead of wrapping it out of sight.
constexpr DWORD kLabel = SS_LEFTNOWORDWRAP | SS_NOPREFIX;

int Luminance(COLORREF colour) {
    return (299 * GetRValue(colour) + 587 * GetGValue(colour) + 114 * GetBValue(colour)) / 1000;
}

// The system's hot-tracking colour, unless it is too faint to read on the button face (Wine's
// default scheme makes it light grey): then the Windows default blue.
COLORREF HotTrackingTextColour() {
    const COLORREF hot = ::GetSysColor(COLOR_HOTLIGHT);
    const int contrast = Luminance(hot) - Luminance(::GetSysColor(COLOR_BTNFACE));
    return (contrast > 80 || contrast < -80) ? hot : RGB(0, 102, 204);
}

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

TForm1::TForm1(HINSTANCE instance, Tachograph& tachograph, TForm3& hotkeyDialog, MessageLoop& loop,
               const Fonts& fonts)
    : tachograph_(tachograph), hotkeyDialog_(hotkeyDialog), loop_(loop), fonts_(fonts) {
    icon_ = static_cast<HICON>(::LoadImageA(instance, MAKEINTRESOURCEA(kIconResource), IMAGE_ICON,
                                            ::GetSystemMetrics(SM_CXICON),
                                            ::GetSystemMetrics(SM_CYICON), 0));
    smallIcon_ = static_cast<HICON>(::LoadImageA(instance, MAKEINTRESOURCEA(kIconResource),
                                                 IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                 ::GetSystemMetrics(SM_CYSMICON), 0));
    RegisterForm1Class(instance, icon_, smallIcon_, &FormWindowProc<TForm1>);
    const RECT frame = CentredWindowRect(kClientWidth, kClientHeight, kStyle, kExStyle);
    window_ = ::CreateWindowExA(kExStyle, kWindowClass, kCaption, kStyle, frame.left, frame.top,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                nullptr, instance, this);
    RxTrayIcon1 = std::make_unique<TrayIcon>(window_, kTrayMessage, smallIcon_);
    buildLayout();
    refreshSettingsPanel();
    refreshFromCore();
    ::SetTimer(window_, kTimer2, 500, nullptr);
}

TForm1::~TForm1() {
    RxTrayIcon1.reset();
    if (window_ != nullptr) {
        ::DestroyWindow(window_);
    }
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

void TForm1::buildLayout() {
    HWND w = window_;
    MakeControl(w, "STATIC", "Current game time: ", kLabel, {16, 24, 329, 13}, kLabel7,
                fonts_.bold.get());
    MakeControl(w, "STATIC", "Rest time:", kLabel, {16, 48, 329, 13}, kLabel10,
                fonts_.normal.get());
    MakeControl(w, "STATIC", "Full day drive time:", kLabel, {16, 64, 329, 13}, kLabel11,
                fonts_.normal.get());
    MakeControl(w, "STATIC", "One week drive time:", kLabel, {16, 88, 329, 13}, kLabel12,
                fonts_.normal.get());
    MakeControl(w, "STATIC", "Two weeks drive time:", kLabel, {16, 104, 329, 13}, kLabel13,
                fonts_.normal.get());

    MakeEtchedLine(w, {24, 136, 97, 9}, LineEdge::Bottom);  // Bevel1
    MakeControl(w, "STATIC", "Drive time config", SS_CENTER | SS_NOPREFIX, {128, 136, 105, 13}, -1,
                fonts_.bold.get());                          // Label8
    MakeEtchedLine(w, {240, 136, 97, 9}, LineEdge::Bottom);  // Bevel4

    for (std::size_t i = 0; i < kEditRows.size(); ++i) {
        const int top = kEditRows[i].top;
        MakeControl(w, "STATIC", kEditRows[i].caption, kLabel, {16, top, 193, 13}, -1,
                    fonts_.normal.get());  // Label2 to Label6
        HWND edit =
            MakeControl(w, "EDIT", "", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER, {224, top, 121, 21},
                        kEdit1 + static_cast<int>(i), fonts_.edit.get());
        ::SetWindowSubclass(edit, &TForm1::EditProc, i, reinterpret_cast<DWORD_PTR>(this));
    }

    MakeEtchedLine(w, {24, 240, 97, 9}, LineEdge::Bottom);  // Bevel2
    MakeControl(w, "STATIC", "Rest time config", SS_CENTER | SS_NOPREFIX, {128, 240, 105, 13}, -1,
                fonts_.bold.get());                          // Label9
    MakeEtchedLine(w, {240, 240, 97, 9}, LineEdge::Bottom);  // Bevel5
    MakeEtchedLine(w, {24, 320, 313, 9}, LineEdge::Bottom);  // Bevel3

    MakeControl(w, "BUTTON", "Hotkey config", BS_OWNERDRAW, {16, 344, 81, 25}, kSpeedButton1,
                fonts_.normal.get());
    MakeControl(w, "BUTTON", "Defaults EU", BS_OWNERDRAW, {104, 344, 81, 25}, kSpeedButton2,
                fonts_.normal.get());
    MakeControl(w, "BUTTON", "Defaults USA", BS_OWNERDRAW, {192, 344, 81, 25}, kSpeedButton3,
                fonts_.normal.get());
    MakeControl(w, "BUTTON", "Save", BS_PUSHBUTTON | WS_DISABLED, {280, 344, 65, 25}, kButton2,
                fonts_.bold.get());

    for (std::size_t i = 0; i < kCheckRows.size(); ++i) {
        MakeControl(w, "BUTTON", kCheckRows[i].caption, BS_CHECKBOX, kCheckRows[i].place,
                    kCheckBox1 + static_cast<int>(i), fonts_.normal.get());
    }

    HWND label14 = MakeControl(w, "STATIC", "Telemetry is not working!", SS_CENTER | SS_NOPREFIX,
                               {16, 432, 329, 13}, kLabel14, fonts_.bold.get());
    ::ShowWindow(label14, SW_HIDE);
    HWND problem =
        MakeControl(w, "STATIC", "", kLabel, {16, 448, 200, 13}, kSaveProblem, fonts_.normal.get());
    ::ShowWindow(problem, SW_HIDE);

    // Label1 is sized to its text, from its left edge.
    constexpr std::string_view hint = "Press ESC to hide in tray...";
    SIZE extent{132, 13};
    if (HDC dc = ::GetDC(w)) {
        HGDIOBJ old = ::SelectObject(dc, fonts_.hint.get());
        ::GetTextExtentPoint32A(dc, hint.data(), static_cast<int>(hint.size()), &extent);
        ::SelectObject(dc, old);
        ::ReleaseDC(w, dc);
    }
    MakeControl(w, "STATIC", hint, SS_RIGHT | SS_NOPREFIX | WS_DISABLED,
                {224, 448, static_cast<int>(extent.cx), 13}, kLabel1, fonts_.hint.get());

    HWND statusBar = ::CreateWindowExW(
        0, STATUSCLASSNAMEW, nullptr,
        WS_CHILD | WS_VISIBLE | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER, 0, 465, 361, 19,
        w, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusBar1)),
        reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(w, GWLP_HINSTANCE)), nullptr);
    ::SendMessageA(statusBar, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.normal.get()), FALSE);
    std::array<int, 3> rightEdges = {50, 120, -1};
    ::SendMessageA(statusBar, SB_SETPARTS, rightEdges.size(),
                   reinterpret_cast<LPARAM>(rightEdges.data()));
    // A tab before the text centres it, two right-align it.
    ::SendMessageA(statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("\tv1.7"));
    ::SendMessageA(statusBar, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>(""));
    const std::string credit = std::string("\t\t") + kCredit;
    ::SendMessageA(statusBar, SB_SETTEXTA, 2, reinterpret_cast<LPARAM>(credit.c_str()));
}

LRESULT TForm1::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
            if (wParam == kTimer2) {
                Timer2Timer();
            }
            return 0;
        case WM_COMMAND:
            onCommand(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            // "Hotkey config" is drawn in the hot-tracking colour, the other two as plain text.
            DrawFlatButton(item, item.CtlID == kSpeedButton1 ? HotTrackingTextColour()
                                                             : ::GetSysColor(COLOR_BTNTEXT));
            return TRUE;
        }
        case WM_CTLCOLORSTATIC: {
            const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
            if (id != kLabel14 && id != kSaveProblem) {
                break;
            }
            HDC dc = reinterpret_cast<HDC>(wParam);
            ::SetTextColor(dc, RGB(255, 0, 0));
            ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
        }
        case kTrayMessage:
            RxTrayIcon1Click(static_cast<UINT>(lParam));
            return 0;
        case WM_CLOSE:
            closeProgram();
            return 0;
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
        case WM_NCDESTROY: {
            HWND window = std::exchange(window_, nullptr);
            ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            return ::DefWindowProcA(window, message, wParam, lParam);
        }
        default:
            break;
    }
    return ::DefWindowProcA(window_, message, wParam, lParam);
}

LRESULT CALLBACK TForm1::EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR subclass, DWORD_PTR self) {
    return reinterpret_cast<TForm1*>(self)->handleEdit(edit, static_cast<int>(subclass), message,
                                                       wParam, lParam);
}

LRESULT TForm1::handleEdit(HWND edit, int index, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CHAR:
            // Edit1KeyPress to Edit5KeyPress: only digits and backspace reach the edit.
            if (!SettingsPanel::EditKeyPress(static_cast<char>(wParam))) {
                return 0;
            }
            break;
        case WM_KEYUP: {
            const LRESULT result = ::DefSubclassProc(edit, message, wParam, lParam);
            tachograph_.panel().EditKeyUp();
            ::EnableWindow(control(kButton2), tachograph_.panel().Button2Enabled());
            return result;
        }
        case WM_NCDESTROY:
            ::RemoveWindowSubclass(edit, &TForm1::EditProc, static_cast<UINT_PTR>(index));
            break;
        default:
            break;
    }
    return ::DefSubclassProc(edit, message, wParam, lParam);
}

void TForm1::onCommand(int id, int code) {
    SettingsPanel& panel = tachograph_.panel();
    if (id >= kEdit1 && id <= kEdit5) {
        if (code == EN_CHANGE) {
            panel.SetEditText(id - kEdit1 + 1, WindowText(control(id)));
        }
        return;
    }
    if (id >= kCheckBox1 && id <= kCheckBox5) {
        if (code == BN_CLICKED) {
            const int box = id - kCheckBox1 + 1;
            const bool checked = !panel.CheckBoxChecked(box);
            switch (box) {
                case 1:
                    panel.CheckBox1Click(checked);
                    break;
                case 2:
                    panel.CheckBox2Click(checked);
                    break;
                case 3:
                    panel.CheckBox3Click(checked);
                    break;
                case 4:
                    panel.CheckBox4Click(checked);
                    break;
                default:
                    panel.CheckBox5Click(checked);
                    break;
            }
            refreshSettingsPanel();
        }
        return;
    }
    if (code != BN_CLICKED) {
        return;
    }
    switch (id) {
        case kButton2: {
            const SaveResult saved = panel.Button2Click();
            refreshSettingsPanel();
            if (!saved.ok) {
                showSaveFailure(saved.error);
            }
            break;
        }
        case kSpeedButton2:
            panel.SpeedButton2Click();
            refreshSettingsPanel();
            break;
        case kSpeedButton3:
            panel.SpeedButton3Click();
            refreshSettingsPanel();
            break;
        case kSpeedButton1:
            hotkeyDialog_.ShowModal(window_, loop_);
            break;
        default:
            break;
    }
}

void TForm1::refreshSettingsPanel() {
    const SettingsPanel& panel = tachograph_.panel();
    for (int i = 0; i < SettingsPanel::kEditCount; ++i) {
        SetText(control(kEdit1 + i), panel.EditText(i + 1));
    }
    ::EnableWindow(control(kButton2), panel.Button2Enabled());
    for (int i = 0; i < SettingsPanel::kCheckBoxCount; ++i) {
        HWND box = control(kCheckBox1 + i);
        ::SendMessageA(box, BM_SETCHECK, panel.CheckBoxChecked(i + 1) ? BST_CHECKED : BST_UNCHECKED,
                       0);
        ::EnableWindow(box, panel.CheckBoxEnabled(i + 1));
    }
}

void TForm1::refreshFromCore() {
    const StatusLines& lines = tachograph_.statusLines();
    SetText(control(kLabel10), lines.label10);
    SetText(control(kLabel11), lines.label11);
    SetText(control(kLabel12), lines.label12);
    SetText(control(kLabel13), lines.label13);
    SetText(control(kLabel7), tachograph_.label7());
    ::ShowWindow(control(kLabel14), tachograph_.label14Visible() ? SW_SHOWNA : SW_HIDE);
    const std::string problem = tachograph_.problem();
    if (problem != shownProblem_) {
        shownProblem_ = problem;
        SetText(control(kSaveProblem), problem);
        ::ShowWindow(control(kSaveProblem), problem.empty() ? SW_HIDE : SW_SHOWNA);
    }
}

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

bool TForm1::closeProgram() {
    if (closing_) {
        return true;
    }
    closing_ = true;
    HWND owner = ::IsWindowVisible(window_) ? window_ : nullptr;
    const Tachograph::CloseDialogs dialogs{
        [this](const std::string& error) { showSaveFailure(error); },
        [owner](const std::string& question) {
            return ::MessageBoxA(owner, question.c_str(), "Drovana",
                                 MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2) == IDYES;
        },
        [owner](const std::string& text) {
            ::MessageBoxA(owner, text.c_str(), "Drovana", MB_ICONERROR | MB_OK);
        }};
    std::string report;
    if (!tachograph_.CloseByUser(dialogs, report)) {
        closing_ = false;
        return false;
    }
    SayOnStandardError(report);
    leave();
    return true;
}

void TForm1::endProgram() {
    if (closing_) {
        return;
    }
    closing_ = true;
    SayOnStandardError(tachograph_.EndForced().report);
    leave();
}

void TForm1::leave() {
    RxTrayIcon1->setActive(false);
    ::DestroyWindow(window_);
}

void TForm1::showSaveFailure(const std::string& error) {
    refreshFromCore();
    const std::string text = "config.cfg could not be saved:\n" + error;
    ::MessageBoxA(::IsWindowVisible(window_) ? window_ : nullptr, text.c_str(), "Drovana",
                  MB_ICONERROR | MB_OK);
}

}  // namespace drovana::win32
