#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

class QDBusServiceWatcher;

// The life of a copy that the bus started for a client: it ends once it has
// been idle for the grace period (no client that called it still on the bus,
// no call), unless the user has taken it over by working with it (then it
// stays, like a copy the user started). The grace period lets a script's
// one-shot calls (a process per call) reach the same copy one after the
// other; it also ends a copy that was started by a caller the objects never
// see (a bus browser's ping) and was never called again.
class TClientLifetime : public QObject {
    Q_OBJECT

public:
    static constexpr int DefaultGraceMs = 10000;

    // The grace period starts at once: a copy nobody calls ends after it.
    explicit TClientLifetime(QDBusConnection connection, QObject* parent = nullptr, int graceMs = DefaultGraceMs);

    // A client (its unique bus name) called one of the objects.
    void ClientCalled(const QString& uniqueName);
    // The user worked with the program: it no longer ends by itself.
    void UserInteracted();
    // Watches the whole program's input (every window, the tray icon, the
    // dialogs) for a press of a mouse button or a key.
    void WatchUserInput();

    bool UserOwnsIt() const { return m_userOwnsIt; }
    int ClientCount() const { return int(m_clients.size()); }
    // The grace period is running: no caller is left on the bus.
    bool Idle() const { return m_idle.isActive(); }

signals:
    // Idle for the whole grace period and the user never took over; sent once.
    void LastClientLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ClientLeft(const QString& uniqueName);
    // Starts the grace period afresh when no caller is left, stops it otherwise.
    void RestartGrace();
    void GraceOver();

    QDBusConnection m_connection;
    QDBusServiceWatcher* m_watcher;
    QSet<QString> m_clients;
    QTimer m_idle;
    bool m_userOwnsIt = false;
    bool m_ended = false;
};
