#include "AutomationFixture.h"

#include "automation/ClientLifetime.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWidget>

namespace {

// Short, so that the tests wait little; long enough for a loaded machine.
constexpr int kGraceMs = 1000;

// Runs the event loop for ms milliseconds.
void Pass(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The bus started the program for clients: it lives while they do.
class ClientLifetimeTest : public AutomationBusTest {
protected:
    void SetUp() override
    {
        AutomationBusTest::SetUp();
        m_lifetime = std::make_unique<TClientLifetime>(QDBusConnection(m_serverName), nullptr, kGraceMs);
        m_app->SetClientCallWatcher([this](const QString& name) { m_lifetime->ClientCalled(name); });
        m_ended = std::make_unique<QSignalSpy>(m_lifetime.get(), &TClientLifetime::LastClientLeft);
    }
    void TearDown() override
    {
        m_ended.reset();
        m_lifetime.reset();
        for (const QString& name : m_visitors)
            QDBusConnection::disconnectFromBus(name);
        AutomationBusTest::TearDown();
    }

    // Another program connects; with call, it also calls a member (or the
    // given one of the bus's standard interfaces).
    QString Visit(bool call, const QString& standardInterface = {}, const QString& standardMember = {})
    {
        const QString name = m_clientName + QStringLiteral("-visitor-%1").arg(m_visitors.size());
        QDBusConnection visitor = QDBusConnection::connectToBus(BusAddress(), name);
        EXPECT_TRUE(visitor.isConnected());
        m_visitors << name;
        if (!standardMember.isEmpty()) {
            const QDBusMessage message = QDBusMessage::createMethodCall(
                QString::fromLatin1(GyrolanBus::ServiceName), QString::fromLatin1(GyrolanBus::ApplicationPath),
                standardInterface, standardMember);
            EXPECT_EQ(visitor.call(message, QDBus::BlockWithGui).type(), QDBusMessage::ReplyMessage);
        } else if (call) {
            const QDBusMessage message = QDBusMessage::createMethodCall(
                QString::fromLatin1(GyrolanBus::ServiceName), QString::fromLatin1(GyrolanBus::UnitsPath),
                QString::fromLatin1(GyrolanBus::UnitsInterface), QStringLiteral("UnitsCount"));
            EXPECT_EQ(visitor.call(message, QDBus::BlockWithGui).type(), QDBusMessage::ReplyMessage);
        }
        return name;
    }
    void Leave(const QString& name)
    {
        QDBusConnection::disconnectFromBus(name);
        m_visitors.removeAll(name);
    }
    // Everything the bus sent before this call has been handled after it.
    void Settle()
    {
        ASSERT_EQ(App(QStringLiteral("Version")).type(), QDBusMessage::ReplyMessage);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    std::unique_ptr<TClientLifetime> m_lifetime;
    std::unique_ptr<QSignalSpy> m_ended;
    QStringList m_visitors;
};

TEST_F(ClientLifetimeTest, EndsWhenTheClientThatCalledLeavesTheBus)
{
    const QString visitor = Visit(true);
    EXPECT_EQ(m_lifetime->ClientCount(), 1);
    Leave(visitor);
    ASSERT_TRUE(WaitFor([&] { return m_ended->count() == 1; }));
}

TEST_F(ClientLifetimeTest, EndsOnlyAfterTheLastOfSeveralClients)
{
    const QString first = Visit(true);
    const QString second = Visit(true);
    QDBusConnection::disconnectFromBus(m_clientName);
    Leave(first);
    ASSERT_TRUE(WaitFor([&] { return m_lifetime->ClientCount() == 1; }));
    EXPECT_EQ(m_ended->count(), 0);
    Leave(second);
    ASSERT_TRUE(WaitFor([&] { return m_ended->count() == 1; }));
}

TEST_F(ClientLifetimeTest, AClientThatNeverCalledDoesNotCount)
{
    const QString onlyLooking = Visit(false);
    Leave(onlyLooking);
    Settle();
    EXPECT_EQ(m_lifetime->ClientCount(), 1); // the test's own client
    EXPECT_EQ(m_ended->count(), 0);
}

TEST_F(ClientLifetimeTest, TheUserTakingOverKeepsTheProgram)
{
    const QString visitor = Visit(true);
    m_lifetime->UserInteracted();
    Leave(visitor);
    QDBusConnection::disconnectFromBus(m_clientName);
    ASSERT_TRUE(WaitFor([&] { return m_lifetime->ClientCount() == 0; }));
    EXPECT_EQ(m_ended->count(), 0);
}

TEST_F(ClientLifetimeTest, APressAnywhereInTheProgramIsTheUserTakingOver)
{
    m_lifetime->WatchUserInput();
    QWidget window;
    EXPECT_FALSE(m_lifetime->UserOwnsIt());
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
    EXPECT_FALSE(m_lifetime->UserOwnsIt()) << "a pointer passing by is no interaction";
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &key);
    EXPECT_TRUE(m_lifetime->UserOwnsIt());
}

// Scripts call once per process: the next line's client must find the copy
// the first line's client started.
TEST_F(ClientLifetimeTest, WaitsTheGracePeriodForTheNextClient)
{
    Leave(Visit(true));
    Pass(kGraceMs / 2);
    EXPECT_EQ(m_ended->count(), 0) << "ended before the grace period was over";
    const QString next = Visit(true);
    Leave(next);
    Pass(kGraceMs * 3 / 4);
    EXPECT_EQ(m_ended->count(), 0) << "the second client's call did not start the grace period anew";
    ASSERT_TRUE(WaitFor([&] { return m_ended->count() == 1; }));
}

// A bus browser's ping or introspection activates the program without a
// call the objects see as one of theirs; such a copy must still end.
TEST_F(ClientLifetimeTest, ACopyNobodyCallsEndsAfterTheGracePeriod)
{
    Leave(Visit(false, QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
    ASSERT_TRUE(WaitFor([&] { return m_ended->count() == 1; }));
}

TEST_F(ClientLifetimeTest, IntrospectionCountsAsACall)
{
    const QString browser = Visit(false, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                  QStringLiteral("Introspect"));
    EXPECT_EQ(m_lifetime->ClientCount(), 1);
    Leave(browser);
    ASSERT_TRUE(WaitFor([&] { return m_ended->count() == 1; }));
}

} // namespace

namespace {

// On the way out the name goes first, while the objects still answer: a
// call is answered in full or finds no one owning the name (the bus then
// starts a new copy), never the name without the objects.
TEST_F(ClientLifetimeTest, WithdrawingGivesUpTheNameBeforeTheObjects)
{
    QDBusConnection client(m_clientName);
    QDBusMessage late = QDBusMessage::createMethodCall(
        QString::fromLatin1(GyrolanBus::ServiceName), QString::fromLatin1(GyrolanBus::ApplicationPath),
        QString::fromLatin1(GyrolanBus::ApplicationInterface), QStringLiteral("SetAngleB"));
    late << 45.0;
    QDBusPendingCall pending = client.asyncCall(late);
    m_app->Withdraw();
    ASSERT_TRUE(WaitFor([&] { return pending.isFinished(); }));
    if (pending.isError())
        EXPECT_EQ(pending.error().type(), QDBusError::ServiceUnknown) << pending.error().message().toStdString();

    EXPECT_FALSE(client.interface()->isServiceRegistered(QString::fromLatin1(GyrolanBus::ServiceName)).value());
    // The objects are still there, at the program's own connection.
    QDBusMessage direct = QDBusMessage::createMethodCall(
        QDBusConnection(m_serverName).baseService(), QString::fromLatin1(GyrolanBus::ApplicationPath),
        QString::fromLatin1(GyrolanBus::ApplicationInterface), QStringLiteral("Version"));
    EXPECT_EQ(client.call(direct, QDBus::BlockWithGui).type(), QDBusMessage::ReplyMessage);
    m_app->Withdraw(); // a second time does nothing
}

} // namespace
