/*
 * Wraps a QSystemTrayIcon that the object owns. Settings pass straight through to it, and its
 * activations are translated into the Click values received by the handler set through
 * SetClickHandler.
 */
#include "platform/QtTrayIcon.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

TQtTrayIcon::TQtTrayIcon()
    : m_icon(std::make_unique<QSystemTrayIcon>())
{
    // The icon is the connection's context, so the connection goes when m_icon is destroyed.
    // Reasons other than these three, such as a middle click, are dropped, and so is every click
    // before a handler is set.
    QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, m_icon.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (!m_handler) return;
                         switch (reason) {
                         case QSystemTrayIcon::Trigger: m_handler(Click::Left); break;
                         case QSystemTrayIcon::Context: m_handler(Click::Right); break;
                         case QSystemTrayIcon::DoubleClick: m_handler(Click::Double); break;
                         default: break;
                         }
                     });
}

TQtTrayIcon::~TQtTrayIcon() = default;

void TQtTrayIcon::SetIcon(const QIcon& icon)
{
    m_icon->setIcon(icon);
}

void TQtTrayIcon::SetToolTip(const QString& text)
{
    m_icon->setToolTip(text);
}

void TQtTrayIcon::SetContextMenu(QMenu* menu)
{
    m_icon->setContextMenu(menu);
}

void TQtTrayIcon::SetVisible(bool visible)
{
    m_icon->setVisible(visible);
}

void TQtTrayIcon::ShowBalloon(const QString& title, const QString& text, int milliseconds)
{
    m_icon->showMessage(title, text, QSystemTrayIcon::Information, milliseconds);
}

void TQtTrayIcon::PopupMenu(QMenu* menu)
{
    // The menu opens at the pointer's current position; a null menu does nothing.
    if (menu) menu->popup(QCursor::pos());
}

void TQtTrayIcon::SetClickHandler(TClickHandler handler)
{
    m_handler = std::move(handler);
}

bool TQtTrayIcon::Available() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}
