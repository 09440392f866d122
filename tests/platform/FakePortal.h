/*
 * Runs a private dbus-daemon and serves screenshot-portal and permission-store answers on it.
 * TPrivateBus writes a permissive bus configuration, starts the daemon and reads its address, so
 * start must succeed before either service's start is given that address. Each service opens its
 * own named connection, moves itself to its own QThread and registers an object path and a
 * well-known name, then answers calls in handleMessage. Tests steer the portal through its public
 * atomics while its thread reads them. Destructors unregister the object, drop the connection,
 * then stop the thread.
 */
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
#include <QFile>
#include <QImage>
#include <QMap>
#include <QStringList>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

class TPrivateBus {
public:
    ~TPrivateBus()
    {
        // The daemon is killed rather than asked to stop; it holds no state worth saving.
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished(3000);
        }
    }
    // `error` is written on failure, so callers pass a valid pointer.
    bool start(QString* error)
    {
        // A bare bus: nothing is started on demand, or a real portal installed
        // on the machine would answer for the stand-in.
        const QString config = m_dir.filePath("bus.conf");
        QFile file(config);
        if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly)
            || file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                          "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                          "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                < 0) {
            *error = "cannot write the bus's configuration";
            return false;
        }
        file.close();
        m_daemon.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--nopidfile", "--print-address=1"});
        if (!m_daemon.waitForStarted(5000)) {
            *error = "dbus-daemon could not start";
            return false;
        }
        // --print-address=1 sends the address to standard output. The loop waits for a whole line,
        // and a 5-second silence leaves the address empty, so start returns false.
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) { }
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
        if (m_address.isEmpty()) *error = "dbus-daemon gave no address";
        return !m_address.isEmpty();
    }
    QString address() const { return m_address; }

private:
    // Holds the configuration file for as long as the daemon may read it.
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

class TFakePortal final : public QDBusVirtualObject {
public:
    enum class TAnswer { Picture, Refusal, Silence };

    // Called on the portal's thread once per Picture answer.
    std::function<QImage()> Picture = [] { return QImage(); };
    std::atomic<TAnswer> Answer{TAnswer::Picture};
    // Counts every Screenshot call, including silent ones, and numbers the saved files.
    std::atomic<int> Requests{0};
    // How long the answer takes: a person reading the desktop's question,
    // or a slow capture.
    std::atomic<int> AnswerAfterMs{0};
    std::atomic<int> Answers{0}; // Responses sent

    // Serves on the bus at `address` as the portal; false when the name is taken.
    bool start(const QString& address)
    {
        // The fixed connection name lets the destructor disconnect it. The object moves to its
        // thread before registering, so calls are handled there.
        m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "fake-portal"));
        moveToThread(&m_thread);
        m_thread.start();
        // False if the connection failed, the path is registered already, or the name is owned.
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
    // The folder the pictures are saved in, removed with the object.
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
        // Answers only the version property of the Screenshot interface, with 2. Anything else
        // returns false, leaving the call unhandled.
        if (message.interface() == "org.freedesktop.DBus.Properties" && message.member() == "Get") {
            if (message.arguments().value(0).toString() != "org.freedesktop.portal.Screenshot") return false;
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(uint(2)))));
            return true;
        }
        if (message.interface() != "org.freedesktop.portal.Screenshot" || message.member() != "Screenshot")
            return false;
        ++Requests;
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(1));
        // The sender's unique name, for example ":1.42", becomes "1_42". With token "t1" the
        // handle is ".../request/1_42/t1", the path the caller can derive and subscribe to before
        // replying.
        QString sender = message.service().mid(1);
        sender.replace('.', '_');
        const QString handle = "/org/freedesktop/portal/desktop/request/" + sender + "/"
            + options.value("handle_token").toString();
        // The handle reply goes out before any Response, so the caller knows which path to expect.
        connection.send(message.createReply(QVariant::fromValue(QDBusObjectPath(handle))));
        // Silence sends the handle and nothing more; Answers stays unchanged.
        if (Answer == TAnswer::Silence) return true;
        // Code 1 with empty results is the refusal. Code 0 with a file URI is success.
        uint code = 1;
        QVariantMap results;
        if (Answer == TAnswer::Picture) {
            // The third request is saved as Screenshot3.png.
            const QString file = m_files.filePath(QString("Screenshot%1.png").arg(int(Requests)));
            Picture().save(file);
            results.insert("uri", QUrl::fromLocalFile(file).toString());
            code = 0;
        }
        QDBusMessage response = QDBusMessage::createSignal(handle, "org.freedesktop.portal.Request", "Response");
        response << code << results;
        // Captures the connection and signal by value, so a delayed send still has them after
        // handleMessage returns.
        const auto answer = [this, connection, response]() {
            connection.send(response);
            ++Answers;
        };
        if (AnswerAfterMs > 0)
            QTimer::singleShot(int(AnswerAfterMs), this, answer); // on the stand-in's own thread
        else
            answer();
        return true;
    }

private:
    QThread m_thread;
    std::unique_ptr<QDBusConnection> m_bus;
    QTemporaryDir m_files;
};

// The portal's permission store as the desktop keeps the user's answers:
// the "screenshot" entry of its "screenshot" table, per program.
class TFakePermissionStore final : public QDBusVirtualObject {
public:
    // Program id ("" for a program outside a sandbox) → "yes" or "no".
    QMap<QString, QString> Screenshot;

    // A second connection name distinct from the portal's, so both can serve on one bus at once.
    bool start(const QString& address)
    {
        m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, "fake-permission-store"));
        moveToThread(&m_thread);
        m_thread.start();
        return m_bus->isConnected()
            && m_bus->registerVirtualObject("/org/freedesktop/impl/portal/PermissionStore", this,
                                            QDBusConnection::SingleNode)
            && m_bus->registerService("org.freedesktop.impl.portal.PermissionStore");
    }
    ~TFakePermissionStore() override
    {
        if (m_bus) {
            m_bus->unregisterObject("/org/freedesktop/impl/portal/PermissionStore");
            m_bus.reset();
            QDBusConnection::disconnectFromBus("fake-permission-store");
        }
        m_thread.quit();
        m_thread.wait();
    }
    QString introspect(const QString&) const override
    {
        return "<interface name=\"org.freedesktop.impl.portal.PermissionStore\"><method name=\"Lookup\">"
               "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
               "<arg type=\"a{sas}\" direction=\"out\"/><arg type=\"v\" direction=\"out\"/></method></interface>";
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Only Lookup is handled.
        if (message.interface() != "org.freedesktop.impl.portal.PermissionStore" || message.member() != "Lookup")
            return false;
        // An empty map or a table other than "screenshot" gets a NotFound error. The requested id
        // is ignored: the whole table is always returned.
        if (Screenshot.isEmpty() || message.arguments().value(0) != "screenshot") {
            connection.send(message.createErrorReply("org.freedesktop.portal.Error.NotFound", "No entry"));
            return true;
        }
        QDBusArgument table;
        // Builds a{sas}, where each program id maps to a one-element list; {"": "yes"} becomes
        // {"": ["yes"]}.
        table.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QStringList>());
        for (auto entry = Screenshot.cbegin(); entry != Screenshot.cend(); ++entry) {
            table.beginMapEntry();
            table << entry.key() << QStringList{entry.value()};
            table.endMapEntry();
        }
        table.endMap();
        // The second output is a variant wrapping an empty byte array, as the data of the entry.
        connection.send(message.createReply(
            QVariantList{QVariant::fromValue(table), QVariant::fromValue(QDBusVariant(QByteArray()))}));
        return true;
    }

private:
    QThread m_thread;
    std::unique_ptr<QDBusConnection> m_bus;
};
