#include "app/ApplicationIcon.h"
#include "app/CommandLine.h"
#include "app/DisplayChoice.h"
#include "app/FrmMain.h"
#include "app/FrmSplash.h"
#include "app/InterfaceLanguage.h"
#include "platform/QtKelvaroRegistry.h"
#include "app/StartUp.h"
#include "app/Usage.h"
#include "automation/DeferredMessages.h"
#include "automation/ServerSwitches.h"
#include "platform/DesktopGeometry.h"
#include "platform/DesktopScale.h"
#include "platform/DisplayCheck.h"
#include "platform/MappedTransients.h"
#include "platform/QtMessageService.h"
#include "platform/UnixSignals.h"
#include "platform/WindowManagerCheck.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QFileInfo>
#include <QProcessEnvironment>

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
        TStderrMessageService messages;
        const int installed = InstallSkinPackages(start.SkinPackages, paths, messages);
        QString serverMessage;
        const auto code = RunServerSwitches(server, ActivationPlace(paths), &serverMessage);
        if (!serverMessage.isEmpty()) std::fprintf(stderr, "Gyrolan: %s\n", serverMessage.toLocal8Bit().constData());
        return HeadlessExitCode(int(start.SkinPackages.size()), installed, code.value_or(0));
    }

    // The program speaks Chinese unless the user's locale or --lang asks for English.
    TInterfaceLanguage language = LanguageFromEnvironment(QProcessEnvironment::systemEnvironment());
    if (!start.Language.isEmpty()) {
        if (const auto chosen = LanguageOfName(start.Language))
            language = *chosen;
        else
            std::fprintf(stderr, "Gyrolan: --lang %s: the languages are zh_CN and en\n",
                         start.Language.toLocal8Bit().constData());
    }

    QString reason;
    // The protractor is an X11 window (input shapes, compositor selection),
    // or natively on a Wayland compositor with the layer shell; the small
    // windows (menus, dialogs, tray) are X11 windows either way, through
    // XWayland on a Wayland session.
    qputenv("QT_QPA_PLATFORM", SmallWindowPlatform(qgetenv("QT_QPA_PLATFORM")));
    if (qgetenv("QT_QPA_PLATFORM") == "xcb" && !XDisplayAvailable(&reason)) {
        std::fprintf(stderr, "Gyrolan: %s; it needs an X11 desktop.\n", reason.toLocal8Bit().constData());
        return 1;
    }
    // One scale for every window of the process, the protractor's included;
    // a native desktop's surfaces take each output's own scale instead.
    if (TriesNativeDesktop(start.DisplayPath, qgetenv("WAYLAND_DISPLAY")))
        DisableHighDpiScaling();
    else
        ApplyDesktopScale(ChooseDesktopScale(ScaleInputsOfSession()));
    paths.PrepareSettingsFolder();
    RemoveStaleSaveTemporaries(paths);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gyrolan"));
    // The protractor is a tool window, which Qt does not count as a main
    // window: closing any message box would otherwise end the program.
    // Closing the protractor itself ends it (TfrmMain::closeEvent).
    QApplication::setQuitOnLastWindowClosed(false);
    InstallInterfaceLanguage(app, language, paths.DataFolder());
    const TMappedTransients mappedTransients;
    TQtMessageService boxes;
    // What the program tells the user waits for the reply while a bus call runs.
    TDeferredMessages messages(boxes);
    QuitApplicationOnTerminationSignals();

    QString nativeError;
    QString fallback;
    const std::unique_ptr<INativeDesktop> nativeDesktop =
        StartNativeDesktop(start.DisplayPath, &nativeError, &fallback);
    if (!fallback.isEmpty()) std::fprintf(stderr, "%s\n", fallback.toLocal8Bit().constData());
    if (!nativeError.isEmpty()) {
        std::fprintf(stderr, "Gyrolan: %s; --wayland needs a compositor with the layer shell.\n",
                     nativeError.toLocal8Bit().constData());
        return 1;
    }

    // Packages first, so that the window opens with the skin just installed.
    InstallSkinPackages(start.SkinPackages, paths, messages);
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

    TfrmMain window(paths, PresenterFor(nativeDesktop.get()), messages);
    windowForLink = &window;
    // Where the program lives, for other programs to find; failures are no concern.
    kelvaro::RecordInstallPath(paths.ProgramFile());
    if (!window.HasSkin()) {
        // Each skin that failed has said why; neither the chosen one nor the default can be drawn.
        std::fprintf(stderr, "Gyrolan: %s\n",
                     QCoreApplication::translate("main", "没有可以显示的皮肤：所选皮肤和默认皮肤都无法加载。")
                         .toLocal8Bit()
                         .constData());
        return 2;
    }
    window.SetTransparencyErrorHandler(
        [&messages](const QString& text) { messages.ShowMessage(text, IMessageService::Severity::Information); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window, &TfrmMain::SaveOnClose);
    window.show();
    // The protractor, shown after the splash, would cover it where they overlap.
    if (splash) splash->KeepAbove(window);
    // Once the window manager has had its say about the X window: a manager
    // that frames it or cannot keep it on top is told to the user once,
    // rather than letting the protractor draw off its place or under others.
    if (!nativeDesktop && !start.StartMinimised)
        QTimer::singleShot(1000, &window, [&window, &messages] {
            auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
            if (!x11 || !window.isVisible()) return;
            const auto shortfall = WindowManagerShortfall(ReadWindowManagerFacts(
                x11->connection(), xcb_window_t(window.winId()), VirtualDesktopRect().topLeft(), window.StayOnTop()));
            if (shortfall) messages.ShowMessage(*shortfall, IMessageService::Severity::Warning);
        });
    if (server.StartedForClient) window.EndWhenClientsLeave();
    // A hidden start ends in the tray as soon as the event loop runs.
    if (start.StartMinimised) QTimer::singleShot(1, &window, &TfrmMain::FinishHiddenStart);
    // A termination signal during the start (a message box was open) ends
    // the program as soon as its loop runs, with the options saved.
    if (TerminationRequested()) QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
