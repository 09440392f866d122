/*
 * Exports the three org.freedesktop.Application slots at Path. Each ends in Activate, which
 * replies at once and runs the stored callback from the event loop.
 */
#include "automation/DesktopActivation.h"

#include <QTimer>

#include <utility>

TDesktopActivation::TDesktopActivation(std::function<void()> activate, QObject* parent)
    : QObject(parent)
    , m_activate(std::move(activate))
{ }

bool TDesktopActivation::Register(QDBusConnection connection)
{
    return connection.registerObject(QString::fromLatin1(Path), this, QDBusConnection::ExportAllSlots);
}

void TDesktopActivation::Activate(const QVariantMap&)
{
    // The reply goes first: showing a window may take a while.
    QTimer::singleShot(0, this, [this] {
        if (m_activate) m_activate();
    });
}

void TDesktopActivation::Open(const QStringList&, const QVariantMap& platformData)
{
    // The uris and the action name are ignored; both calls only bring the program forward.
    Activate(platformData);
}

void TDesktopActivation::ActivateAction(const QString&, const QVariantList&, const QVariantMap& platformData)
{
    Activate(platformData);
}
