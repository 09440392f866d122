#include "platform/PortalScreenshot.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QThread>
#include <QUrl>
#include <QVariantMap>
#include <QWaitCondition>

#include <memory>

namespace {

constexpr const char* kRequestInterface = "org.freedesktop.portal.Request";

// Receives the request's Response on the thread it lives in and hands it
// to the waiting caller.
class TPortalResponse final : public QObject {
    Q_OBJECT

public:
    bool WaitFor(int timeoutMs, uint* code, QVariantMap* results)
    {
        QMutexLocker lock(&m_mutex);
        const QDeadlineTimer deadline(timeoutMs);
        while (!m_arrived)
            if (!m_arrivedCondition.wait(&m_mutex, deadline)) return false;
        *code = m_code;
        *results = m_results;
        return true;
    }

public slots:
    void Response(uint code, const QVariantMap& results)
    {
        QMutexLocker lock(&m_mutex);
        m_arrived = true;
        m_code = code;
        m_results = results;
        m_arrivedCondition.wakeAll();
    }

private:
    QMutex m_mutex;
    QWaitCondition m_arrivedCondition;
    bool m_arrived = false;
    uint m_code = 2;
    QVariantMap m_results;
};

// A thread with its event loop for the response, ended and joined on scope exit.
class TResponseThread {
public:
    TResponseThread()
    {
        m_response.moveToThread(&m_thread);
        m_thread.start();
    }
    ~TResponseThread()
    {
        m_thread.quit();
        m_thread.wait();
    }
    TPortalResponse& Response() { return m_response; }

private:
    QThread m_thread;
    TPortalResponse m_response; // destroyed after the thread has ended
};

// The portal's request path for a token: the caller's unique name without
// its colon, dots made underscores.
QString RequestPath(const QString& uniqueName, const QString& token)
{
    QString sender = uniqueName;
    if (sender.startsWith(QLatin1Char(':'))) sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("%1/request/%2/%3").arg(QLatin1String(TPortalScreenshot::kPath), sender, token);
}

} // namespace

TPortalScreenshot::TPortalScreenshot(const QDBusConnection& bus)
    : m_bus(bus)
{
}

bool TPortalScreenshot::Available(QString* whyNot) const
{
    auto fail = [whyNot](const QString& text) {
        if (whyNot) *whyNot = text;
        return false;
    };
    if (!m_bus.isConnected()) return fail(QStringLiteral("no session bus"));
    // The portal's interfaces answer for their version; one missing is not there.
    QDBusMessage ask = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    ask << QLatin1String(kInterface) << QStringLiteral("version");
    const QDBusMessage reply = m_bus.call(ask, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return fail(QStringLiteral("the desktop portal offers no screenshots (%1)").arg(reply.errorMessage()));
    return true;
}

std::optional<QImage> TPortalScreenshot::Take(int timeoutMs, QString* whyNot)
{
    auto fail = [whyNot](const QString& text) -> std::optional<QImage> {
        if (whyNot) *whyNot = text;
        return std::nullopt;
    };
    m_refused = false;
    if (!m_bus.isConnected()) return fail(QStringLiteral("no session bus"));
    const QString token = QStringLiteral("gyrolan%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_requests);
    const QString expected = RequestPath(m_bus.baseService(), token);

    TResponseThread thread;
    // Listened for before asking: the answer may come before the call returns.
    const auto listen = [&](const QString& path) {
        return m_bus.connect(QLatin1String(kService), path, QLatin1String(kRequestInterface), QStringLiteral("Response"),
                             &thread.Response(), SLOT(Response(uint, QVariantMap)));
    };
    const auto stop = [&](const QString& path) {
        m_bus.disconnect(QLatin1String(kService), path, QLatin1String(kRequestInterface), QStringLiteral("Response"),
                         &thread.Response(), SLOT(Response(uint, QVariantMap)));
    };
    listen(expected);

    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                       QLatin1String(kInterface), QStringLiteral("Screenshot"));
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("interactive"), false);
    options.insert(QStringLiteral("modal"), false);
    call << QString() << options;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        stop(expected);
        return fail(QStringLiteral("the desktop portal refused the screenshot (%1)").arg(reply.errorMessage()));
    }
    // Older portals chose the path themselves.
    QString handle = expected;
    if (!reply.arguments().isEmpty()) {
        const QString given = qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
        if (!given.isEmpty() && given != expected) {
            stop(expected);
            handle = given;
            listen(handle);
        }
    }
    uint code = 2;
    QVariantMap results;
    const bool answered = thread.Response().WaitFor(timeoutMs, &code, &results);
    stop(handle);
    if (!answered) return fail(QStringLiteral("the desktop portal gave no screenshot within %1 ms").arg(timeoutMs));
    if (code == 1) {
        m_refused = true;
        return fail(QStringLiteral("the screenshot was not allowed"));
    }
    if (code != 0) return fail(QStringLiteral("the desktop portal could not take the screenshot"));
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    if (!uri.isLocalFile()) return fail(QStringLiteral("the desktop portal gave no picture file"));
    const QString file = uri.toLocalFile();
    QImage picture(file);
    QFile::remove(file);
    if (picture.isNull()) return fail(QStringLiteral("the desktop portal's picture could not be read"));
    return picture;
}

#include "PortalScreenshot.moc"
