// drovana.exe: the program entry for Windows.
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "app/ProgramOptions.h"
#include "app/Tachograph.h"
#include "app/win32/Gdi.h"
#include "app/win32/MessageLoop.h"
#include "app/win32/Profile.h"
#include "app/win32/TForm1.h"
#include "app/win32/TForm3.h"
#include "app/win32/TForm4.h"
#include "platform/StateFolder.h"
#include "platform/win32/DllWebServer.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Platform.h"

namespace {

std::vector<std::string> Arguments() {
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* list = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    for (int i = 1; list != nullptr && i < count; ++i) {
        arguments.push_back(drovana::WideToUtf8(list[i]));
    }
    ::LocalFree(list);
    return arguments;
}

// A windowed program has no console of its own: the text goes to the redirected output, or to
// the console of the command line that started it.
void PrintToCaller(const std::string& text) {
    HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    // A redirected handle is used as it is; attaching is tried only when there is none, and the
    // handle is then fetched again because attaching can change it.
    if ((output == nullptr || output == INVALID_HANDLE_VALUE) &&
        ::AttachConsole(ATTACH_PARENT_PROCESS)) {
        output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    }
    DWORD written = 0;
    if (output != nullptr && output != INVALID_HANDLE_VALUE) {
        ::WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    const std::vector<std::string> arguments = Arguments();
    const drovana::ProgramOptions options = drovana::ParseProgramOptions(arguments);
    if (drovana::AsksForHelpOrVersion(arguments)) {
        PrintToCaller(options.help ? drovana::ProgramHelp("%APPDATA%\\Drovana\\GAME")
                                   : std::string("drovana ") + DROVANA_VERSION + "\n");
        return 0;
    }
    if (!options.error.empty()) {
        PrintToCaller("drovana: " + options.error + "\nTry 'drovana --help'.\n");
        return 2;
    }

    if (options.game != drovana::Game::Any && !drovana::win32::EnterGameProfile(options.game)) {
        return 1;
    }

    drovana::Win32Platform platform;
    // Nothing is loaded, nothing listens and no thread runs until the page is turned on.
    drovana::DllWebServer webServer(drovana::WebServerDllPath());
    drovana::Tachograph tachograph(platform.ports());
    tachograph.setFirstStartLimits(options.firstStartLimits);
    tachograph.setGame(options.game);
    tachograph.AttachWebServer(webServer);
    if (tachograph.FormCreate() == drovana::Tachograph::StartResult::AlreadyRunning) {
        drovana::win32::ShowError(nullptr, std::string(drovana::kAlreadyRunning));
        tachograph.ReleaseInstance();
        return 0;
    }

    tachograph.SetRescueCopy(drovana::RescueFolder(), drovana::CurrentFolder());

    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    drovana::win32::MessageLoop loop;
    drovana::win32::TForm3 hotkeyDialog(instance, tachograph);
    drovana::win32::TForm4 webViewWindow(instance, tachograph);
    drovana::win32::TForm1 mainWindow(instance, tachograph, hotkeyDialog, webViewWindow, loop);
    loop.setKeyPreview([&](const MSG& message) {
        return hotkeyDialog.PreviewKey(message) || mainWindow.PreviewKey(message);
    });
    mainWindow.show();
    return loop.run();
}
