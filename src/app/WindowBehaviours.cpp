/*
 * Carries out the window's close, hide, restore, link and magnifier actions against the host
 * window and the tray. The QuitOnClose flag is shared with FormClose: each caller sets it, calls
 * the host's synchronous CloseWindow, which asks FormClose whether to end, and then sets it back
 * to true.
 */
#include "app/WindowBehaviours.h"

#include "app/TrayBehaviour.h"
#include "app/WebLink.h"
#include "services/KelvaroRegistry.h"
#include "services/MessageService.h"
#include "services/QuestionService.h"
#include "services/ShellService.h"
#include "settings/DexelOptions.h"

#include <QCoreApplication>
#include <QUrl>

const QString& TWindowBehaviours::MagnifierTitle()
{
    static const QString text = QCoreApplication::translate("TWindowBehaviours", "Kelvaro放大镜");
    return text;
}

const QString& TWindowBehaviours::MagnifierOffer()
{
    static const QString text = QCoreApplication::translate("TWindowBehaviours",
                                                            "未安装免费的Kelvaro放大镜. 你想下载它吗?");
    return text;
}

TWindowBehaviours::TWindowBehaviours(IWindowBehaviourHost& host, TDexelOptions& options, TTrayBehaviour& tray,
                                     IKelvaroRegistry& registry, IShellService& shell, IQuestionService& questions,
                                     IMessageService& messages)
    : m_host(host)
    , m_options(options)
    , m_tray(tray)
    , m_registry(registry)
    , m_shell(shell)
    , m_questions(questions)
    , m_messages(messages)
{ }

bool TWindowBehaviours::FormClose()
{
    // With the flag cleared, the window hides to the tray and the close is refused.
    if (QuitOnClose) return true;
    HideToTray();
    return false;
}

void TWindowBehaviours::HideOrClose()
{
    // Hiding into a tray the desktop does not have would leave the program
    // out of reach, so then the close control ends it.
    QuitOnClose = !(m_options.SystemTrayIcon && m_options.RightClickMenu && m_tray.Available());
    // CloseWindow runs FormClose before it returns, so the flag must be set first. Resetting it
    // afterwards makes any later close end the program.
    m_host.CloseWindow();
    QuitOnClose = true;
}

void TWindowBehaviours::CloseForGood()
{
    QuitOnClose = true;
    m_host.CloseWindow();
}

void TWindowBehaviours::HideAtStart()
{
    // Hides to the tray whatever the tray options say, but HideToTray still does nothing when no
    // tray is available.
    QuitOnClose = false;
    m_host.CloseWindow();
    QuitOnClose = true;
}

void TWindowBehaviours::WindowMinimised()
{
    HideToTray();
}

void TWindowBehaviours::HideToTray()
{
    // Without a tray the window stays where the user can reach it.
    if (!m_tray.Available()) return;
    m_host.HideWindow();
    // The icon turns grey and the tray learns of the hidden state before the balloon. The hidden
    // state also lets a double click bring the window back even when the icon ignores the mouse.
    m_tray.ShowGrey();
    m_hidden = true;
    m_tray.SetHidden(true);
    m_tray.ShowBalloonOnce();
}

void TWindowBehaviours::RestoreFromTray()
{
    m_tray.ShowColour();
    m_host.ShowWindow();
    m_hidden = false;
    m_tray.SetHidden(false);
    // Clears a close control that was left looking pressed by the click that hid the window.
    m_host.ResetCloseControl();
    m_host.MarkSceneDirty();
}

QString LinkNotOpenedText(const QString& target)
{
    return QCoreApplication::translate("TWindowBehaviours", "无法打开“%1”：没有可用的浏览器或打开方式。").arg(target);
}

bool TWindowBehaviours::OpenWebLink(const QString& action)
{
    const QString address = WebLinkAddress(kMakerSite, WithVersion(m_registry.WebLinkValues(), ProgramVersion()), action);
    if (address.isEmpty()) return false;
    // Strict parsing rejects a malformed address before it reaches the desktop.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) return false;
    if (m_shell.OpenUrl(url)) return true;
    // A click that does nothing looks like a fault of the program.
    m_messages.ShowMessage(LinkNotOpenedText(url.toString()), IMessageService::Severity::Warning);
    return false;
}

void TWindowBehaviours::LaunchMagnifier()
{
    const QString path = m_registry.MagnifierPath();
    // An empty path, or a path the desktop cannot open, leads to the download offer, and the link
    // opens only when the user answers yes.
    if (!path.isEmpty() && m_shell.OpenPath(path)) return;
    if (m_questions.AskYesNo(MagnifierTitle(), MagnifierOffer())) OpenWebLink(QStringLiteral("getmagnifier"));
}
