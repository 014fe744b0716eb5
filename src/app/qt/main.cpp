#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <csignal>
// Standard output through <cstdio>: <iostream> would set up the C++ streams and locales at every
// start for two messages (the cost: docs/performance.md).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>

#include "app/ProgramOptions.h"
#include "app/Tachograph.h"
#include "app/qt/FormBuilder.h"
#include "app/qt/SignalBridge.h"
#include "app/qt/TForm1.h"
#include "app/qt/TForm3.h"
#include "app/qt/TrayIcon.h"
#include "platform/StateFolder.h"
#include "platform/http/HttplibWebServer.h"
#include "platform/linux/LinuxPlatform.h"

int main(int argc, char** argv) {
    // Answered without a display, a window or a file.
    if (const std::vector<std::string> arguments(argv + 1, argv + argc);
        drovana::AsksForHelpOrVersion(arguments)) {
        const std::string answer = drovana::ParseProgramOptions(arguments).help
                                       ? drovana::ProgramHelp()
                                       : std::string("drovana ") + DROVANA_VERSION + "\n";
        std::fputs(answer.c_str(), stdout);
        return 0;
    }
    // The icons live in the static view library, whose resources are not registered by
    // themselves.
    Q_INIT_RESOURCE(drovana);
    // Past a file-size limit a write must fail (and the save report it), not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // A sound file's bytes are large and short-lived (read, then handed to the sound helper): a
    // fixed threshold keeps them in their own mappings, returned at once when freed, where glibc
    // would otherwise raise the threshold after the first and keep later ones in the heap.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // The program's threads (Qt's X and D-Bus readers, the sound helpers' reapers) allocate
    // little: one heap for all of them, not one each.
    mallopt(M_ARENA_MAX, 1);
    // The repaints are a few small labels: sent within the request, not through a shared memory
    // segment, which Qt may fill again only after a round trip to the server (one per repaint).
    qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication application(argc, argv);
    const QString programName = drovana::qt::FromAnsi(drovana::kProgramName);
    QApplication::setApplicationName(programName);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(drovana::qt::ProgramIcon());

    std::vector<std::string> arguments;
    for (const QString& argument : QApplication::arguments().mid(1)) {
        arguments.push_back(argument.toStdString());
    }
    const drovana::ProgramOptions options = drovana::ParseProgramOptions(arguments);
    if (!options.error.empty()) {
        std::fprintf(stderr, "drovana: %s\nTry 'drovana --help'.\n", options.error.c_str());
        return 2;
    }

    drovana::LinuxPlatform platform;
    // Nothing listens, and no thread runs, until the page is turned on.
    drovana::HttplibWebServer webServer;
    drovana::Tachograph tachograph(platform.ports());
    tachograph.setFirstStartLimits(options.firstStartLimits);
    tachograph.setGame(options.game);
    tachograph.AttachWebServer(webServer);
    if (tachograph.FormCreate() == drovana::Tachograph::StartResult::AlreadyRunning) {
        QMessageBox::critical(nullptr, programName,
                              drovana::qt::FromAnsi(drovana::kAlreadyRunning));
        tachograph.ReleaseInstance();
        return 0;
    }

    tachograph.SetRescueCopy(drovana::RescueFolder(), drovana::CurrentFolder());

    // Built when first opened: most runs never open it, and the start shows the window sooner.
    std::unique_ptr<drovana::qt::TForm3> hotkeyDialog;
    drovana::qt::TForm1 mainWindow(
        tachograph,
        [&]() -> drovana::qt::TForm3& {
            if (!hotkeyDialog) {
                hotkeyDialog =
                    std::make_unique<drovana::qt::TForm3>(tachograph, &platform.keyLayout());
            }
            return *hotkeyDialog;
        },
        &QSystemTrayIcon::isSystemTrayAvailable, drovana::qt::TForm1::Controls::Later);

    // A signal or the end of the desktop session closes like the close box (save, then backup),
    // but never stays: a save that fails leaves the accounts in the rescue copy.
    drovana::qt::SignalBridge signalBridge;
    QObject::connect(&signalBridge, &drovana::qt::SignalBridge::endRequested, &mainWindow,
                     [&mainWindow](int) { mainWindow.endProgram(); });
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &mainWindow,
                     [&mainWindow](QSessionManager&) { mainWindow.endProgram(); });

    // Shown before its controls are built: the window manager maps the window while the fonts
    // are set up, and the loop's first paint draws the whole window.
    mainWindow.showAtStart();
    return QApplication::exec();
}
