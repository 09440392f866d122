#include "app/CommandLine.h"
#include "app/FrmMain.h"
#include "app/FrmSplash.h"
#include "platform/KelvaroRegistry.h"
#include "app/StartUp.h"
#include "automation/ServerSwitches.h"
#include "platform/DesktopGeometry.h"
#include "platform/DisplayCheck.h"
#include "platform/QtMessageService.h"
#include "platform/UnixSignals.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

namespace {

// The folder of the running program, read before Qt is up: everything the
// program reads lies beside it.
QString ProgramFolder(const char* argv0)
{
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString exe = self.exists() ? self.canonicalFilePath() : QFileInfo(QString::fromLocal8Bit(argv0)).absoluteFilePath();
    return QFileInfo(exe).absolutePath();
}

} // namespace

int main(int argc, char** argv)
{
    QString reason;
    // The protractor is an X11 window (input shapes, compositor selection);
    // on a Wayland session it runs through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    if (qgetenv("QT_QPA_PLATFORM") == "xcb" && !XDisplayAvailable(&reason)) {
        std::fprintf(stderr, "Gyrolan: %s; it needs an X11 desktop.\n", reason.toLocal8Bit().constData());
        return 1;
    }
    DisableHighDpiScaling();

    const QString programFolder = ProgramFolder(argv[0]);
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const TStartArguments start = ScanCommandLine(args);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gyrolan"));
    // The protractor is a tool window, which Qt does not count as a main
    // window: closing any message box would otherwise end the program.
    // Closing the protractor itself ends it (TfrmMain::closeEvent).
    QApplication::setQuitOnLastWindowClosed(false);
    // The program speaks Chinese; Qt's own buttons (OK, Cancel, Yes, No) too.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);
    TQtMessageService messages;
    TScopedMessageService messageScope(messages);
    QuitApplicationOnTerminationSignals();

    // Packages first, so that the window opens with the skin just installed
    // (also in a start that only registers the automation service).
    InstallSkinPackages(start.SkinPackages, programFolder);

    const TServerSwitches server = ScanServerSwitches(args);
    QString serverMessage;
    if (const auto code = RunServerSwitches(server, DefaultServiceFolder(), QCoreApplication::applicationFilePath(),
                                            &serverMessage)) {
        if (!serverMessage.isEmpty()) std::fprintf(stderr, "Gyrolan: %s\n", serverMessage.toLocal8Bit().constData());
        return *code;
    }

    // The splash shows while the protractor loads, unless the start is
    // hidden, the user turned it off, or a script started the program.
    TfrmMain* windowForLink = nullptr;
    if (!start.StartMinimised && !server.StartedForClient
        && !TDexelOptions(QDir(programFolder).filePath(QStringLiteral("Gyrolan.ini"))).HideSplash) {
        (new TfrmSplash(programFolder, [&windowForLink] {
            if (windowForLink) windowForLink->OpenWebLink({});
        }))->ShowAndPaint();
    }

    TfrmMain window(programFolder);
    windowForLink = &window;
    // Where the program lives, for other programs to find; failures are no concern.
    kelvaro::RecordInstallPath(QCoreApplication::applicationFilePath());
    if (!window.HasSkin()) return 2;   // the skin has told the user what is wrong
    window.setTransparencyErrorHandler([](const QString& text) { ShowMessage(text, IMessageService::Severity::Information); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, &TfrmMain::SaveOnClose);
    window.show();
    // A hidden start ends in the tray as soon as the event loop runs.
    if (start.StartMinimised) QTimer::singleShot(1, &window, &TfrmMain::FinishHiddenStart);
    return app.exec();
}
