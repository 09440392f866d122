#pragma once

#include <QIcon>
#include <QString>

#include <functional>

class QMenu;

// The notification-area icon as the window behaviours use it. Kept behind an
// interface so that the hiding and restoring logic can be checked without a
// tray on the desktop.
class ITrayIcon {
public:
    enum class Click { Left, Right, Double };
    using TClickHandler = std::function<void(Click click)>;

    virtual ~ITrayIcon() = default;

    virtual void SetIcon(const QIcon& icon) = 0;
    virtual void SetToolTip(const QString& text) = 0;
    // The menu the tray opens on its own for a right click; null for none.
    virtual void SetContextMenu(QMenu* menu) = 0;
    virtual void SetVisible(bool visible) = 0;
    // An information balloon shown for the given time.
    virtual void ShowBalloon(const QString& title, const QString& text, int milliseconds) = 0;
    // Opens menu at the mouse pointer.
    virtual void PopupMenu(QMenu* menu) = 0;
    virtual void SetClickHandler(TClickHandler handler) = 0;
    // Whether the desktop has a notification area to show the icon in.
    virtual bool Available() const = 0;
};
