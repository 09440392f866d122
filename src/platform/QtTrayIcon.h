/*
 * The QSystemTrayIcon is only forward-declared, so the destructor is defined in the source file,
 * where unique_ptr can delete the complete type.
 */
#pragma once

#include "services/TrayIcon.h"

#include <QIcon>
#include <QString>

#include <memory>

class QMenu;
class QSystemTrayIcon;

// The real icon, a QSystemTrayIcon.
class TQtTrayIcon final : public ITrayIcon {
public:
    TQtTrayIcon();
    ~TQtTrayIcon() override;

    void SetIcon(const QIcon& icon) override;
    void SetToolTip(const QString& text) override;
    void SetContextMenu(QMenu* menu) override;
    void SetVisible(bool visible) override;
    void ShowBalloon(const QString& title, const QString& text, int milliseconds) override;
    void PopupMenu(QMenu* menu) override;
    void SetClickHandler(TClickHandler handler) override;
    bool Available() const override;

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
    // Empty until SetClickHandler is called; activations that arrive before then are ignored.
    TClickHandler m_handler;
};
