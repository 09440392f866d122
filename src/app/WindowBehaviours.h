#pragma once

#include <QString>

class QMenu;
class IKelvaroRegistry;
class IMessageService;
class IQuestionService;
class IShellService;
class TDexelOptions;
class TTrayBehaviour;

// Shown when the desktop has nothing to open a link with.
QString LinkNotOpenedText(const QString& target);

// What the window behaviours need of the protractor window.
class IWindowBehaviourHost {
public:
    virtual ~IWindowBehaviourHost() = default;
    // Hides the window (and any taskbar entry it has).
    virtual void HideWindow() = 0;
    // Un-minimises, shows and raises the window and brings it to the front.
    virtual void ShowWindow() = 0;
    // The window's own close, at once (not queued): its close event asks
    // TWindowBehaviours::FormClose() whether to end or to hide.
    virtual void CloseWindow() = 0;
    // Hides the pressed and hover looks of the skin's close control, so that
    // it does not come back looking pressed.
    virtual void ResetCloseControl() = 0;
    virtual void MarkSceneDirty() = 0;
};

// The protractor window's behaviour as a desktop tool: closing that only
// hides it to the tray, hiding and restoring, the magnifier and the links to
// the maker's web site.
class TWindowBehaviours {
public:
    static const QString& MagnifierTitle(); // "Kelvaro放大镜"
    static const QString& MagnifierOffer(); // "未安装免费的Kelvaro放大镜. 你想下载它吗?"

    TWindowBehaviours(IWindowBehaviourHost& host, TDexelOptions& options, TTrayBehaviour& tray,
                      IKelvaroRegistry& registry, IShellService& shell, IQuestionService& questions,
                      IMessageService& messages);

    // True: a close ends the program. False only during the calls that hide.
    bool QuitOnClose = true;

    // For the window's close event: true when the close should go ahead (the
    // window then saves and ends); otherwise the window has been hidden to
    // the tray and the close must be ignored.
    bool FormClose();

    // The close control: hides to the tray when "SystemTrayIcon" and
    // "RightClickMenu" are both on and there is a tray, else ends the program.
    void HideOrClose();
    // Ends the program ("退出", key Q, automation quit).
    void CloseForGood();
    // The start timer's hide of a start with "/m": to the tray whatever the
    // options say (unless there is no tray to hide to).
    void HideAtStart();
    // Minimising the window hides it to the tray.
    void WindowMinimised();

    void HideToTray();
    void RestoreFromTray();
    bool HiddenInTray() const { return m_hidden; }

    // Opens the maker's link page for action (empty: the home page). Returns
    // whether an address was handed to the desktop. Without an address (no
    // "Version" from an installer) nothing happens; an address the desktop
    // cannot open is reported in a message box.
    bool OpenWebLink(const QString& action);
    // Starts the magnifier, or offers its download when it cannot be started.
    void LaunchMagnifier();

private:
    IWindowBehaviourHost& m_host;
    TDexelOptions& m_options;
    TTrayBehaviour& m_tray;
    IKelvaroRegistry& m_registry;
    IShellService& m_shell;
    IQuestionService& m_questions;
    IMessageService& m_messages;
    bool m_hidden = false;
};
