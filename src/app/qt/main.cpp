#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <csignal>
#include <iostream>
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
#include "platform/linux/LinuxPlatform.h"

int main(int argc, char** argv) {
    // Answered without a display, a window or a file.
    if (const std::vector<std::string> arguments(argv + 1, argv + argc);
        drovana::AsksForHelpOrVersion(arguments)) {
        std::cout << (drovana::ParseProgramOptions(arguments).help
                          ? drovana::ProgramHelp()
                          : std::string("drovana ") + DROVANA_VERSION + "\n");
        return 0;
    }
    // The icons live in the static view library, whose resources are not registered by
    // themselves.
    Q_INIT_RESOURCE(drovana);
    // Past a file-size limit a write must fail (and the save report it), not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Decoded sounds are large and short-lived: a fixed threshold keeps them in their own
    // mappings, returned at once when freed, where glibc would otherwise raise the threshold
    // after the first and keep later ones in the heap.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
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
        std::cerr << "drovana: " << options.error << "\nTry 'drovana --help'.\n";
        return 2;
    }

    drovana::LinuxPlatform platform;
    drovana::Tachograph tachograph(platform.ports());
    tachograph.setFirstStartLimits(options.firstStartLimits);
    if (tachograph.FormCreate() == drovana::Tachograph::StartResult::AlreadyRunning) {
        QMessageBox::critical(nullptr, programName,
                              drovana::qt::FromAnsi(drovana::kAlreadyRunning));
        tachograph.ReleaseInstance();
        return 0;
    }

    tachograph.SetRescueCopy(drovana::RescueFolder(),
                             drovana::RescueFileName(drovana::CurrentFolder()));

    drovana::qt::TForm3 hotkeyDialog(tachograph, &platform.keyLayout());
    drovana::qt::TForm1 mainWindow(tachograph, hotkeyDialog);

    // A signal or the end of the desktop session closes like the close box (save, then backup),
    // but never stays: a save that fails leaves the accounts in the rescue copy.
    drovana::qt::SignalBridge signalBridge;
    QObject::connect(&signalBridge, &drovana::qt::SignalBridge::endRequested, &mainWindow,
                     [&mainWindow](int) { mainWindow.endProgram(); });
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &mainWindow,
                     [&mainWindow](QSessionManager&) { mainWindow.endProgram(); });

    mainWindow.show();
    return QApplication::exec();
}
