/*
 * Runs one private dbus-daemon for the whole test program and gives each test its own server and
 * client connections to it. SetUpTestSuite starts the daemon once and reads its address, and
 * StopDaemon ends it from a global gtest environment after the last test. SetUp copies the unit
 * data into a scratch folder, builds the fake host, and publishes the application object on the
 * server connection. TearDown unregisters the object and name before the object is destroyed.
 * Call, Listen and the property helpers send from the client connection and keep the event loop
 * running so the same-thread server can answer.
 */
#include "AutomationFixture.h"

#include <QDBusVariant>
#include <QDir>
#include <QStandardPaths>

// Shared by every suite; s_problem, when set, makes every test's SetUp fail with its text.
QProcess* AutomationBusTest::s_daemon = nullptr;
QString AutomationBusTest::s_address;
QString AutomationBusTest::s_problem;

void AutomationBusTest::SetUpTestSuite()
{
    // Runs again for each suite but starts the daemon only once; a recorded problem is not retried
    // either.
    if (s_daemon || !s_problem.isEmpty()) return;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    // The daemon is started with the system's session bus configuration.
    const QString config = QStringLiteral("/usr/share/dbus-1/session.conf");
    if (program.isEmpty() || !QFile::exists(config)) {
        s_problem = QStringLiteral("dbus-daemon or %1 is missing: install the Debian package \"dbus\" "
                                   "(see README) to run the automation tests")
                        .arg(config);
        return;
    }
    s_daemon = new QProcess;
    s_daemon->setProgram(program);
    // --nofork keeps the daemon as the child QProcess can control, and --print-address=1 writes
    // the bus address to standard output.
    s_daemon->setArguments(
        {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address=1"), QStringLiteral("--nofork")});
    s_daemon->setProcessChannelMode(QProcess::SeparateChannels);
    s_daemon->start();
    if (!s_daemon->waitForStarted(10000)) {
        s_problem = QStringLiteral("dbus-daemon did not start: %1").arg(s_daemon->errorString());
        return;
    }
    // Output may come in several chunks, so reading continues until a full line arrives or a wait
    // gives up after ten seconds.
    QByteArray line;
    while (!line.contains('\n') && s_daemon->waitForReadyRead(10000))
        line += s_daemon->readAllStandardOutput();
    s_address = QString::fromUtf8(line).trimmed();
    // With no address every test fails in SetUp, showing what the daemon wrote to standard error.
    if (s_address.isEmpty())
        s_problem = QStringLiteral("dbus-daemon printed no address: %1")
                        .arg(QString::fromUtf8(s_daemon->readAllStandardError()));
}

// Left empty so the daemon outlives each suite; StopDaemon ends it from the global environment.
void AutomationBusTest::TearDownTestSuite()
{
    // One daemon serves every suite of the program; it goes with the program.
}

void AutomationBusTest::StopDaemon()
{
    if (!s_daemon) return;
    s_daemon->terminate();
    // A polite terminate first; kill only if the daemon is still running after five seconds.
    if (!s_daemon->waitForFinished(5000)) {
        s_daemon->kill();
        s_daemon->waitForFinished(5000);
    }
    delete s_daemon;
    s_daemon = nullptr;
}

namespace {

// Ends the private bus daemon after the last test, while the application
// object still exists.
class TBusEnvironment : public ::testing::Environment {
public:
    // gtest calls global environment teardowns after every test has run, so the daemon ends only
    // once.
    void TearDown() override { AutomationBusTest::StopDaemon(); }
};

// Registration happens at static initialisation, before main runs the tests.
[[maybe_unused]] ::testing::Environment* const g_busEnvironment = ::testing::AddGlobalTestEnvironment(
    new TBusEnvironment);

} // namespace

void AutomationBusTest::SetUp()
{
    ASSERT_TRUE(s_problem.isEmpty()) << s_problem.toStdString();
    // Connection names are process-wide in Qt, so each test numbers its own to avoid reusing a
    // name from an earlier test.
    static int serial = 0;
    ++serial;
    m_serverName = QStringLiteral("gyrolan-server-%1").arg(serial);
    m_clientName = QStringLiteral("gyrolan-client-%1").arg(serial);

    m_dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_dir->isValid());
    // The unit catalogue starts from the project's data file, copied so tests can change it
    // freely.
    ASSERT_TRUE(QFile::copy(QStringLiteral(GYROLAN_SOURCE_DIR "/data/angles.ini"), m_dir->filePath("angles.ini")));
    // The copy may keep a read-only mode from the source, so owner read and write are set before
    // the host saves to it.
    QFile::setPermissions(m_dir->filePath("angles.ini"), QFile::ReadOwner | QFile::WriteOwner);
    m_host = std::make_unique<TFakeAutomationHost>(m_dir->path());

    // Server and client are separate connections so calls travel through the daemon as they would
    // between two programs.
    QDBusConnection server = QDBusConnection::connectToBus(s_address, m_serverName);
    ASSERT_TRUE(server.isConnected()) << server.lastError().message().toStdString();
    QDBusConnection client = QDBusConnection::connectToBus(s_address, m_clientName);
    ASSERT_TRUE(client.isConnected()) << client.lastError().message().toStdString();

    // The application object is built over the host's commands and messages; Publish claims the
    // service name and registers the objects.
    m_app = std::make_unique<TKelvaroGyrolan>(m_host->commands, m_host->messages);
    QString error;
    ASSERT_TRUE(m_app->Publish(server, &error)) << error.toStdString();
}

void AutomationBusTest::TearDown()
{
    // The name and object tree are released while m_app still exists, so the connection never
    // points at a destroyed object.
    if (m_app) {
        QDBusConnection server(m_serverName);
        server.unregisterService(QString::fromLatin1(GyrolanBus::ServiceName));
        server.unregisterObject(QString::fromLatin1(GyrolanBus::ApplicationPath), QDBusConnection::UnregisterTree);
    }
    m_app.reset();
    QDBusConnection::disconnectFromBus(m_clientName);
    QDBusConnection::disconnectFromBus(m_serverName);
}

// Always addressed to the service name, so the daemon routes the call to whichever connection owns
// it.
QDBusMessage AutomationBusTest::Call(const char* path, const char* interface, const QString& member,
                                     const QVariantList& args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(GyrolanBus::ServiceName),
                                                          QString::fromLatin1(path), QString::fromLatin1(interface),
                                                          member);
    message.setArguments(args);
    // BlockWithGui runs the event loop while waiting, which lets the server on this same thread
    // handle the call.
    return QDBusConnection(m_clientName).call(message, QDBus::BlockWithGui);
}

void AutomationBusTest::Listen(const char* signal, TSignalCounter& counter)
{
    QDBusConnection client(m_clientName);
    ASSERT_TRUE(client.connect(
        QString::fromLatin1(GyrolanBus::ServiceName), QString::fromLatin1(GyrolanBus::ApplicationPath),
        QString::fromLatin1(GyrolanBus::ApplicationInterface), QString::fromLatin1(signal), &counter, SLOT(Hit())));
    // This round trip ensures the daemon has the match rule before the test fires anything.
    ASSERT_EQ(App(QStringLiteral("Version")).type(), QDBusMessage::ReplyMessage);
}

// Watches both PropertiesChanged and OnUpdate so a test can see how many changes had arrived by
// each update.
void AutomationBusTest::ListenToPropertyChanges(TPropertiesRecorder& recorder)
{
    QDBusConnection client(m_clientName);
    ASSERT_TRUE(client.connect(QString::fromLatin1(GyrolanBus::ServiceName),
                               QString::fromLatin1(GyrolanBus::ApplicationPath),
                               QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
                               &recorder, SLOT(Changed(QString, QVariantMap, QStringList))));
    ASSERT_TRUE(client.connect(
        QString::fromLatin1(GyrolanBus::ServiceName), QString::fromLatin1(GyrolanBus::ApplicationPath),
        QString::fromLatin1(GyrolanBus::ApplicationInterface), QStringLiteral("OnUpdate"), &recorder, SLOT(Updated())));
    ASSERT_EQ(App(QStringLiteral("Version")).type(), QDBusMessage::ReplyMessage);
}

QVariant AutomationBusTest::GetProperty(const char* name)
{
    const QVariant value = ReplyValue(Call(GyrolanBus::ApplicationPath, "org.freedesktop.DBus.Properties",
                                           QStringLiteral("Get"),
                                           {QLatin1String(GyrolanBus::ApplicationInterface), QLatin1String(name)}));
    // Properties.Get wraps the value in a variant, which is unwrapped here.
    return qvariant_cast<QDBusVariant>(value).variant();
}

QDBusMessage AutomationBusTest::SetProperty(const char* name, const QVariant& value)
{
    return Call(GyrolanBus::ApplicationPath, "org.freedesktop.DBus.Properties", QStringLiteral("Set"),
                {QLatin1String(GyrolanBus::ApplicationInterface), QLatin1String(name),
                 QVariant::fromValue(QDBusVariant(value))});
}

// Records a failure rather than aborting the test. When the reply has no arguments, value(0)
// yields an invalid QVariant.
QVariant ReplyValue(const QDBusMessage& reply)
{
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    return reply.arguments().value(0);
}
