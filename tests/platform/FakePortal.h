#pragma once

// A private session bus (dbus-daemon) and, on it, a stand-in for the desktop
// portal's screenshots: it answers Screenshot with a request path and then
// the request's Response, the picture saved to a file as the real one does
// (or a refusal, or never an answer). It serves from a thread of its own,
// so that a caller blocked waiting for the answer does not block it.

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

class TPrivateBus {
public:
    ~TPrivateBus()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished(3000);
        }
    }
    bool start(QString* error)
    {
        m_daemon.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        if (!m_daemon.waitForStarted(5000)) {
            *error = "dbus-daemon could not start";
            return false;
        }
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) { }
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
        if (m_address.isEmpty()) *error = "dbus-daemon gave no address";
        return !m_address.isEmpty();
    }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

class TFakePortal final : public QDBusVirtualObject {
public:
    enum class TAnswer { Picture, Refusal, Silence };

    std::function<QImage()> Picture = [] { return QImage(); };
    std::atomic<TAnswer> Answer{TAnswer::Picture};
    std::atomic<int> Requests{0};

    // Serves on the bus at `address` as the portal; false when the name is taken.
    bool start(const QString& address)
    {
        m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "fake-portal"));
        moveToThread(&m_thread);
        m_thread.start();
        return m_bus->isConnected()
            && m_bus->registerVirtualObject("/org/freedesktop/portal/desktop", this, QDBusConnection::SingleNode)
            && m_bus->registerService("org.freedesktop.portal.Desktop");
    }
    ~TFakePortal() override
    {
        if (m_bus) {
            m_bus->unregisterObject("/org/freedesktop/portal/desktop");
            m_bus.reset();
            QDBusConnection::disconnectFromBus("fake-portal");
        }
        m_thread.quit();
        m_thread.wait();
    }
    QString savedFolder() const { return m_files.path(); }

    QString introspect(const QString&) const override
    {
        return "<interface name=\"org.freedesktop.portal.Screenshot\">"
               "<method name=\"Screenshot\"><arg type=\"s\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"in\"/>"
               "<arg type=\"o\" direction=\"out\"/></method><property name=\"version\" type=\"u\" access=\"read\"/>"
               "</interface>";
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() == "org.freedesktop.DBus.Properties" && message.member() == "Get") {
            if (message.arguments().value(0).toString() != "org.freedesktop.portal.Screenshot") return false;
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(2)))));
            return true;
        }
        if (message.interface() != "org.freedesktop.portal.Screenshot" || message.member() != "Screenshot")
            return false;
        ++Requests;
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(1));
        QString sender = message.service().mid(1);
        sender.replace('.', '_');
        const QString handle = "/org/freedesktop/portal/desktop/request/" + sender + "/"
            + options.value("handle_token").toString();
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(handle))));
        if (Answer == TAnswer::Silence) return true;
        uint code = 1;
        QVariantMap results;
        if (Answer == TAnswer::Picture) {
            const QString file = m_files.filePath(QString("Screenshot%1.png").arg(int(Requests)));
            Picture().save(file);
            results.insert("uri", QUrl::fromLocalFile(file).toString());
            code = 0;
        }
        QDBusMessage response = QDBusMessage::createSignal(handle, "org.freedesktop.portal.Request", "Response");
        response << code << results;
        connection.send(response);
        return true;
    }

private:
    QThread m_thread;
    std::unique_ptr<QDBusConnection> m_bus;
    QTemporaryDir m_files;
};
