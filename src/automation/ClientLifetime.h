#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>

class QDBusServiceWatcher;

// The life of a copy that the bus started for a client: it ends when every
// client that called it has left the bus, unless the user has taken it over
// by working with it (then it stays, like a copy the user started).
class TClientLifetime : public QObject {
    Q_OBJECT

public:
    explicit TClientLifetime(QDBusConnection connection, QObject* parent = nullptr);

    // A client (its unique bus name) called one of the objects.
    void ClientCalled(const QString& uniqueName);
    // The user worked with the program: it no longer ends by itself.
    void UserInteracted();
    // Watches the whole program's input (every window, the tray icon, the
    // dialogs) for a press of a mouse button or a key.
    void WatchUserInput();

    bool UserOwnsIt() const { return m_userOwnsIt; }
    int ClientCount() const { return int(m_clients.size()); }

signals:
    // The last calling client has gone and the user never took over; sent once.
    void LastClientLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ClientLeft(const QString& uniqueName);

    QDBusConnection m_connection;
    QDBusServiceWatcher* m_watcher;
    QSet<QString> m_clients;
    bool m_userOwnsIt = false;
    bool m_ended = false;
};
