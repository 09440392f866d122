/*
 * Checks that the program answers a bus call before it opens a dialog or a message box that waits
 * for the user, and that a failure after the reply does not stop the program. Send builds a method
 * call to the program's service and sends it asynchronously on the client connection, so the test
 * holds a pending call that it can check later. Each test hooks the host so it sees the moment a
 * dialog or box opens, and checks with WaitFor whether the call had finished by then.
 */
#include "AutomationFixture.h"
#include "skins/SkinMessages.h"

#include <QDir>

#include <QDBusPendingCall>

namespace {

// Stands in for the message boxes: notes, when a box would open, whether
// the pending call had its reply by then.
class TBoxWitness final : public IMessageService {
public:
    // Holds a reference to the call. In the test the call is declared before the witness, so the
    // call outlives it.
    explicit TBoxWitness(QDBusPendingCall& call)
        : m_call(call)
    { }
    void ShowMessage(const QString& text, Severity) override
    {
        shown << text;
        // Waits while the box would be open. answeredBeforeBox is true only if the reply arrives
        // while ShowMessage is still running.
        answeredBeforeBox = WaitFor([&] { return m_call.isFinished(); });
    }
    QStringList shown;
    bool answeredBeforeBox = false;

private:
    QDBusPendingCall& m_call;
};

class ReplyBeforeTheUserTest : public AutomationBusTest {
protected:
    QDBusPendingCall Send(const char* path, const char* interface, const QString& member, const QVariantList& args = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(QString::fromLatin1(GyrolanBus::ServiceName),
                                                              QString::fromLatin1(path), QString::fromLatin1(interface),
                                                              member);
        message.setArguments(args);
        // An asynchronous call returns at once. The test can then watch the dialog open while the
        // reply may still be outstanding.
        return QDBusConnection(m_clientName).asyncCall(message);
    }
};

TEST_F(ReplyBeforeTheUserTest, TheCalibrationDialogOpensAfterTheReply)
{
    QDBusPendingCall call = Send(GyrolanBus::ApplicationPath, GyrolanBus::ApplicationInterface,
                                 QStringLiteral("ShowCalibrationScreen"));
    bool answeredBeforeDialog = false;
    // Runs while the dialog is open. It checks at that moment whether the reply has arrived.
    m_host->whileDialogOpen = [&] { answeredBeforeDialog = WaitFor([&] { return call.isFinished(); }); };
    // Fails if the dialog was never reached. Without this, answeredBeforeDialog could be false
    // only because the hook never ran.
    ASSERT_TRUE(WaitFor([&] { return m_host->log.contains(QStringLiteral("ShowCustomUnitsDialog")); }));
    EXPECT_TRUE(answeredBeforeDialog);
    EXPECT_FALSE(call.isError()) << call.error().message().toStdString();
}

TEST_F(ReplyBeforeTheUserTest, AFailureAfterTheReplyEndsThereAndTheProgramGoesOn)
{
    // Makes the dialog fail to open with this text.
    m_host->failure = QStringLiteral("对话框打不开");
    // The call still gets a normal reply, not an error, because the dialog failure comes after the
    // reply.
    ASSERT_EQ(App(QStringLiteral("ShowCalibrationScreen")).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(WaitFor([&] { return m_host->log.contains(QStringLiteral("ShowCustomUnitsDialog")); }));
    // A later call is still answered, so the program kept running after the failure.
    EXPECT_EQ(ReplyValue(App(QStringLiteral("Version"))).toDouble(), 4.0);
}

TEST_F(ReplyBeforeTheUserTest, ABrokenSkinRepliesItsErrorAndThenShowsTheBox)
{
    // The skin's descriptor became a folder after the list was read.
    ASSERT_TRUE(QFile::remove(m_host->skins->SkinPaths.at(2)));
    // Replaces the skin's descriptor file with a folder of the same path, so that reading it fails
    // at selection time.
    ASSERT_TRUE(QDir().mkpath(m_host->skins->SkinPaths.at(2)));
    QDBusPendingCall call = Send(GyrolanBus::SkinsPath, GyrolanBus::SkinsInterface, QStringLiteral("Select"), {2});
    TBoxWitness witness(call);
    m_host->boxes.to = &witness;
    ASSERT_TRUE(WaitFor([&] { return !witness.shown.isEmpty(); }));
    EXPECT_EQ(witness.shown, QStringList{SkinProblemText()});
    EXPECT_TRUE(witness.answeredBeforeBox);
    ASSERT_TRUE(call.isFinished());
    // The error reply carries the same problem text that the box shows.
    EXPECT_EQ(call.error().name(), QLatin1String(GyrolanBus::ErrorUnexpected));
    EXPECT_EQ(call.error().message(), SkinProblemText());
}

} // namespace
