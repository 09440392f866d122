#include "app/ApplicationIcon.h"
#include "app/CommandLine.h"
#include "app/DisplayChoice.h"
#include "app/FrmMain.h"
#include "app/FrmSplash.h"
#include "platform/QtKelvaroRegistry.h"
#include "app/StartUp.h"
#include "app/Usage.h"
#include "automation/ServerSwitches.h"
#include "platform/DesktopGeometry.h"
#include "platform/DisplayCheck.h"
#include "platform/QtMessageService.h"
#include "platform/UnixSignals.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

namespace {

void Print(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

TActivationPlace ActivationPlace(const TProgramPaths& paths)
{
    return {DefaultServiceFolder(), DefaultSystemServiceFolders(), paths.ProgramFile(), !paths.IsInstalled()};
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const TStartArguments start = ScanCommandLine(args);
    const TServerSwitches server = ScanServerSwitches(args);
    const TProgramPaths paths = TProgramPaths::ResolveFromEnvironment(
        TProgramPaths::LocateProgram(QStringLiteral("/proc/self/exe"), QString::fromLocal8Bit(argv[0])));

    // What needs no display is done before one is looked for: package
    // scripts and terminals have none.
    if (start.ShowHelp || start.ShowVersion) {
        Print(start.ShowHelp ? UsageText(paths) : VersionText());
        return 0;
    }
    if (server.Action != TServerAction::Run) {
        QCoreApplication core(argc, argv);
        // Packages first, as in every start; messages go to the error stream.
        InstallSkinPackages(start.SkinPackages, paths);
        QString serverMessage;
        const auto code = RunServerSwitches(server, ActivationPlace(paths), &serverMessage);
        if (!serverMessage.isEmpty()) std::fprintf(stderr, "Gyrolan: %s\n", serverMessage.toLocal8Bit().constData());
        return code.value_or(0);
    }

    QString reason;
    // The protractor is an X11 window (input shapes, compositor selection),
    // or natively on a Wayland compositor with the layer shell; the small
    // windows (menus, dialogs, tray) are X11 windows either way, through
    // XWayland on a Wayland session.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    if (qgetenv("QT_QPA_PLATFORM") == "xcb" && !XDisplayAvailable(&reason)) {
        std::fprintf(stderr, "Gyrolan: %s; it needs an X11 desktop.\n", reason.toLocal8Bit().constData());
        return 1;
    }
    DisableHighDpiScaling();
    paths.PrepareSettingsFolder();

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

    QString nativeError;
    const std::unique_ptr<INativeDesktop> nativeDesktop = StartNativeDesktop(start.DisplayPath, &nativeError);
    if (!nativeError.isEmpty()) {
        std::fprintf(stderr, "Gyrolan: %s; --wayland needs a compositor with the layer shell.\n",
                     nativeError.toLocal8Bit().constData());
        return 1;
    }
    SetCurrentNativeDesktop(nativeDesktop.get());

    // Packages first, so that the window opens with the skin just installed.
    InstallSkinPackages(start.SkinPackages, paths);
    // A portable copy can be started by the bus as well; an installed one
    // leaves that to its package's file.
    RunServerSwitches(server, ActivationPlace(paths));
    QApplication::setWindowIcon(ApplicationIcon(paths.IconThemeFolder()));

    // The splash shows while the protractor loads, unless the start is
    // hidden or the user turned it off; a start for a client is no different.
    TfrmMain* windowForLink = nullptr;
    QPointer<TfrmSplash> splash;
    if (!start.StartMinimised && !TDexelOptions(paths.OptionsFile()).HideSplash) {
        splash = new TfrmSplash(paths.DataFolder(), [&windowForLink] {
            if (windowForLink) windowForLink->Commands().OpenWebLink({});
        });
        splash->ShowAndPaint();
    }

    TfrmMain window(paths);
    windowForLink = &window;
    // Where the program lives, for other programs to find; failures are no concern.
    kelvaro::RecordInstallPath(paths.ProgramFile());
    if (!window.HasSkin()) return 2; // the skin has told the user what is wrong
    window.SetTransparencyErrorHandler(
        [](const QString& text) { ShowMessage(text, IMessageService::Severity::Information); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, &TfrmMain::SaveOnClose);
    window.show();
    // The protractor, shown after the splash, would cover it where they overlap.
    if (splash) splash->KeepAbove(window);
    if (server.StartedForClient) window.EndWhenClientsLeave();
    // A hidden start ends in the tray as soon as the event loop runs.
    if (start.StartMinimised) QTimer::singleShot(1, &window, &TfrmMain::FinishHiddenStart);
    return app.exec();
}
