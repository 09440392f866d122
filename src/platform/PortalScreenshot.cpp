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
#include <QMap>
#include <QMutexLocker>
#include <QObject>
#include <QThread>
#include <QUrl>
#include <QVariantMap>
#include <QWaitCondition>

#include <algorithm>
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
{ }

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

// One Screenshot request: its Response listened for on a thread of its
// own from before it is sent until this is destroyed.
class TPortalScreenshot::TRequest {
public:
    TRequest(QDBusConnection& bus, const QString& token)
        : m_bus(bus)
        , m_handle(RequestPath(bus.baseService(), token))
    {
        // Listened for before asking: the answer may come before the call returns.
        Listen(m_handle);
    }
    ~TRequest() { Stop(m_handle); }
    TRequest(const TRequest&) = delete;
    TRequest& operator=(const TRequest&) = delete;

    // Asks; false with the portal's error when it takes no request.
    bool Send(const QString& token, int timeoutMs, QString* error)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                           QLatin1String(kInterface), QStringLiteral("Screenshot"));
        QVariantMap options;
        options.insert(QStringLiteral("handle_token"), token);
        options.insert(QStringLiteral("interactive"), false);
        options.insert(QStringLiteral("modal"), false);
        call << QString() << options;
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, timeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            *error = reply.errorMessage();
            return false;
        }
        // Older portals chose the path themselves.
        if (!reply.arguments().isEmpty()) {
            const QString given = qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
            if (!given.isEmpty() && given != m_handle) {
                Stop(m_handle);
                m_handle = given;
                Listen(m_handle);
            }
        }
        return true;
    }

    // The answer, waited for up to `timeoutMs` (0: only whether it is there).
    bool Answer(int timeoutMs, uint* code, QVariantMap* results)
    {
        return m_thread.Response().WaitFor(timeoutMs, code, results);
    }

private:
    void Listen(const QString& path)
    {
        m_bus.connect(QLatin1String(kService), path, QLatin1String(kRequestInterface), QStringLiteral("Response"),
                      &m_thread.Response(), SLOT(Response(uint, QVariantMap)));
    }
    void Stop(const QString& path)
    {
        m_bus.disconnect(QLatin1String(kService), path, QLatin1String(kRequestInterface), QStringLiteral("Response"),
                         &m_thread.Response(), SLOT(Response(uint, QVariantMap)));
    }

    QDBusConnection& m_bus;
    QString m_handle;
    TResponseThread m_thread;
};

TPortalScreenshot::~TPortalScreenshot() = default;

bool TPortalScreenshot::AwaitingAnswer() const
{
    if (!m_open) return false;
    uint code = 0;
    QVariantMap results;
    return !m_open->Answer(0, &code, &results);
}

TPortalScreenshot::TPermission TPortalScreenshot::Permission() const
{
    if (!m_bus.isConnected()) return TPermission::Unknown;
    QDBusMessage lookup = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.impl.portal.PermissionStore"),
                                                         QStringLiteral("/org/freedesktop/impl/portal/PermissionStore"),
                                                         QStringLiteral("org.freedesktop.impl.portal.PermissionStore"),
                                                         QStringLiteral("Lookup"));
    lookup << QStringLiteral("screenshot") << QStringLiteral("screenshot");
    const QDBusMessage reply = m_bus.call(lookup, QDBus::Block, 2000);
    // No entry yet (the user was never asked), or no store at all.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return TPermission::Unknown;
    QMap<QString, QStringList> entries;
    const QDBusArgument table = reply.arguments().constFirst().value<QDBusArgument>();
    if (table.currentType() != QDBusArgument::MapType) return TPermission::Unknown;
    table.beginMap();
    while (!table.atEnd()) {
        QString application;
        QStringList says;
        table.beginMapEntry();
        table >> application >> says;
        table.endMapEntry();
        entries.insert(application, says);
    }
    table.endMap();
    // A program outside a sandbox is known to the portal by its desktop
    // entry's name where the portal can tell it, by no name otherwise.
    for (const QString& application : {QStringLiteral("com.kelvaro.Gyrolan"), QString()}) {
        if (!entries.contains(application)) continue;
        const QStringList says = entries.value(application);
        if (says.contains(QLatin1String("yes"))) return TPermission::Granted;
        if (says.contains(QLatin1String("no"))) return TPermission::Denied;
    }
    return TPermission::Unknown;
}

bool TPortalScreenshot::SettleOpenRequest(QString* whyNot)
{
    if (!m_open) return true;
    uint code = 2;
    QVariantMap results;
    if (!m_open->Answer(0, &code, &results)) {
        if (whyNot) *whyNot = QStringLiteral("the desktop has not answered whether the program may read the screen");
        return false;
    }
    m_open.reset();
    if (code == 0) {
        // Asked for the answer, not for this picture: it may show the protractor.
        const QUrl uri(results.value(QStringLiteral("uri")).toString());
        if (uri.isLocalFile()) QFile::remove(uri.toLocalFile());
        m_granted = true;
    } else if (code == 1 || Permission() == TPermission::Denied) {
        m_refused = true;
        if (whyNot) *whyNot = QStringLiteral("the screenshot was not allowed");
        return false;
    }
    return true;
}

std::optional<QImage> TPortalScreenshot::Take(int timeoutMs, QString* whyNot)
{
    auto fail = [whyNot](const QString& text) -> std::optional<QImage> {
        if (whyNot) *whyNot = text;
        return std::nullopt;
    };
    if (!m_bus.isConnected()) return fail(QStringLiteral("no session bus"));
    if (m_refused) return fail(QStringLiteral("the screenshot was not allowed"));
    if (!SettleOpenRequest(whyNot)) return std::nullopt;
    const TPermission permission = m_granted ? TPermission::Granted : Permission();
    if (permission == TPermission::Denied) {
        // The portal would refuse without asking anyone.
        m_refused = true;
        return fail(QStringLiteral("the screenshot was not allowed (the desktop's privacy settings)"));
    }
    const bool userMayBeAsked = permission == TPermission::Unknown;
    const int waitMs = userMayBeAsked ? std::min(timeoutMs, kAskingMs) : timeoutMs;

    const QString token = QStringLiteral("gyrolan%1_%2").arg(QCoreApplication::applicationPid()).arg(++m_requests);
    auto request = std::make_unique<TRequest>(m_bus, token);
    QString error;
    if (!request->Send(token, timeoutMs, &error))
        return fail(QStringLiteral("the desktop portal refused the screenshot (%1)").arg(error));
    uint code = 2;
    QVariantMap results;
    if (!request->Answer(waitMs, &code, &results)) {
        // Left open: a person may be reading the desktop's question.
        if (userMayBeAsked) m_open = std::move(request);
        return fail(QStringLiteral("the desktop portal gave no screenshot within %1 ms").arg(waitMs));
    }
    request.reset();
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
    m_granted = true;
    return picture;
}

#include "PortalScreenshot.moc"
