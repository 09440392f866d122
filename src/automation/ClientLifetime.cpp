/*
 * Tracks the bus clients that call the application and emits LastClientLeft once, when none has
 * remained through a grace period and no user has interacted. ClientCalled records each caller's
 * unique name and watches for it to leave the bus; ClientLeft removes it. RestartGrace runs the
 * single-shot timer only while no clients remain, and GraceOver ends tracking. User input seen by
 * the event filter stops the timer for good, because m_userOwnsIt is never cleared.
 */
#include "automation/ClientLifetime.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QEvent>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

// The watcher starts with no service to watch. The timer starts at once, so an instance that is
// never called still ends after graceMs.
TClientLifetime::TClientLifetime(QDBusConnection connection, QObject* parent, int graceMs)
    : QObject(parent)
    , m_connection(connection)
    , m_watcher(new QDBusServiceWatcher(QString(), connection, QDBusServiceWatcher::WatchForUnregistration, this))
{
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &TClientLifetime::ClientLeft);
    m_idle.setSingleShot(true);
    m_idle.setInterval(graceMs);
    connect(&m_idle, &QTimer::timeout, this, &TClientLifetime::GraceOver);
    m_idle.start();
}

void TClientLifetime::ClientCalled(const QString& uniqueName)
{
    if (m_ended) return;
    // Only unique names leave the bus for good; our own calls do not count.
    if (uniqueName.startsWith(QLatin1Char(':')) && uniqueName != m_connection.baseService()
        && !m_clients.contains(uniqueName)) {
        m_clients.insert(uniqueName);
        m_watcher->addWatchedService(uniqueName);
        // A client that left between its call and the watch would never be
        // reported: ask the bus whether it is still there.
        if (QDBusConnectionInterface* bus = m_connection.interface()) {
            auto* pending =
                new QDBusPendingCallWatcher(bus->asyncCall(QStringLiteral("NameHasOwner"), uniqueName), this);
            connect(pending, &QDBusPendingCallWatcher::finished, this,
                    [this, uniqueName](QDBusPendingCallWatcher* call) {
                        const QDBusPendingReply<bool> reply = *call;
                        // An error reply leaves the client tracked; only a definite "no owner"
                        // removes it.
                        if (reply.isValid() && !reply.value()) ClientLeft(uniqueName);
                        call->deleteLater();
                    });
        }
    }
    // Any call is activity: the grace period counts from the last one.
    RestartGrace();
}

void TClientLifetime::UserInteracted()
{
    // Nothing ever resets this flag, so once a user interacts, LastClientLeft is never emitted.
    m_userOwnsIt = true;
    m_idle.stop();
}

void TClientLifetime::WatchUserInput()
{
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

bool TClientLifetime::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin: UserInteracted(); break;
    default: break;
    }
    // The filter only watches; it passes every event on unchanged.
    return QObject::eventFilter(watched, event);
}

void TClientLifetime::ClientLeft(const QString& uniqueName)
{
    // The watcher and the NameHasOwner check can both report the same client, and remove lets only
    // the first report count.
    if (!m_clients.remove(uniqueName)) return;
    m_watcher->removeWatchedService(uniqueName);
    RestartGrace();
}

void TClientLifetime::RestartGrace()
{
    if (m_ended || m_userOwnsIt) return;
    if (m_clients.isEmpty())
        m_idle.start();
    else
        m_idle.stop();
}

void TClientLifetime::GraceOver()
{
    // m_ended makes the signal fire at most once.
    if (m_ended || m_userOwnsIt || !m_clients.isEmpty()) return;
    m_ended = true;
    emit LastClientLeft();
}
