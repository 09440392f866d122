#pragma once

#include "services/TrayIcon.h"

#include <QIcon>
#include <QTimer>
#include <QString>

#include <functional>

class QMenu;
class TDexelOptions;

// The program's icon in the notification area: its picture (in colour while
// the window shows, grey while it is hidden in the tray), the measurement
// line as its tooltip, the context menu, the clicks, and the balloon that
// tells the user once where the program went.
//
// How the icon answers the mouse follows "SystemTrayIcon" and
// "RightClickMenu" as they were when ApplyOptions() last ran: the window
// calls it once, at creation.
class TTrayBehaviour {
public:
    static const QString& BalloonTitle(); // "Gyrolan仍在运行"
    static const QString& BalloonText(); // "点击此图标显示Gyrolan"
    static constexpr int kBalloonMilliseconds = 30000;

    // menu: the window's context menu (may be null). The icon is shown at
    // once, in colour, with the tooltip "Gyrolan".
    TTrayBehaviour(ITrayIcon& icon, TDexelOptions& options, const QString& programFolder, QMenu* menu);

    // Takes "SystemTrayIcon" and "RightClickMenu" from the options: the icon
    // has the menu only with both on (with the first off it ignores clicks).
    void ApplyOptions();

    // Called for a double click that should bring the window back.
    void SetRestoreHandler(std::function<void()> handler) { m_restore = std::move(handler); }
    // Whether the window is hidden in the tray: a hidden window can always
    // be brought back with a double click, and with a single click when the
    // icon has no menu, else nothing could bring it back with
    // "SystemTrayIcon" or "RightClickMenu" off.
    void SetHidden(bool hidden) { m_hidden = hidden; }

    // The measurement line, as the window title shows it.
    void SetToolTip(const QString& text);
    const QString& ToolTip() const { return m_toolTip; }

    // "AppTrayGray.ico" or "AppTray.ico" from the program folder. A picture
    // that cannot be read leaves the previous one; returns whether it was read.
    bool ShowGrey();
    bool ShowColour();

    // The balloon while "ShowMinimizeBalloon" is on; then the option goes
    // off and is saved, so it shows once in the life of the options file.
    void ShowBalloonOnce();

    // The icon's clicks, as the tray reports them.
    void Clicked(ITrayIcon::Click click);

    bool Available() const { return m_icon.Available(); }
    bool RespondsToMouse() const { return m_responds; }
    bool HasMenu() const { return m_menuOn; }
    // Opens a menu that a left click has left pending, now.
    void FlushPendingClick();

    QString IconPath(bool grey) const;
    // The icons of an .ico file (every size in it); null when none can be read.
    static QIcon LoadIcon(const QString& path);

private:
    bool ShowIcon(bool grey);

    ITrayIcon& m_icon;
    TDexelOptions& m_options;
    QString m_programFolder;
    QMenu* m_menu;
    // A left click opens the menu only once no second click has followed,
    // so that a double click restores the window instead of catching the
    // menu that the first click opened.
    QTimer m_pendingMenu;
    QString m_toolTip;
    std::function<void()> m_restore;
    bool m_responds = true;
    bool m_menuOn = true;
    bool m_hidden = false;
};
