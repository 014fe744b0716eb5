// drovana.exe: the program entry for Windows.
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include "app/Tachograph.h"
#include "app/win32/Gdi.h"
#include "app/win32/MessageLoop.h"
#include "app/win32/TForm1.h"
#include "app/win32/TForm3.h"
#include "platform/StateFolder.h"
#include "platform/win32/Win32Platform.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    drovana::Win32Platform platform;
    drovana::Tachograph tachograph(platform.ports());
    if (tachograph.FormCreate() == drovana::Tachograph::StartResult::AlreadyRunning) {
        drovana::win32::ShowError(nullptr, std::string(drovana::kAlreadyRunning));
        tachograph.ReleaseInstance();
        return 0;
    }

    tachograph.SetRescueCopy(drovana::RescueFolder(),
                             drovana::RescueFileName(drovana::CurrentFolder()));

    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    const drovana::win32::Fonts fonts = drovana::win32::Fonts::Create();
    drovana::win32::MessageLoop loop;
    drovana::win32::TForm3 hotkeyDialog(instance, tachograph, fonts);
    drovana::win32::TForm1 mainWindow(instance, tachograph, hotkeyDialog, loop, fonts);
    loop.setKeyPreview([&](const MSG& message) {
        return hotkeyDialog.PreviewKey(message) || mainWindow.PreviewKey(message);
    });
    mainWindow.show();
    return loop.run();
}
