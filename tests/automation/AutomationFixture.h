#pragma once

#include "protractor/ProtractorCommands.h"
#include "protractor/ProtractorFakes.h"
#include "protractor/SceneFixture.h"
#include "automation/AutomationObjects.h"
#include "automation/DeferredMessages.h"
#include "services/MessageService.h"
#include "protractor/ProtractorState.h"
#include "settings/DexelOptions.h"
#include "units/Measurements.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// Stands in for the protractor window: real state, options, unit catalogue,
// skins and commands in a scratch folder; whatever reaches the window only
// writes to the log.
class TFakeAutomationHost : public FakeProtractorWindow {
public:
    explicit TFakeAutomationHost(const QString& folder)
        : messages(boxes)
        , options(folder + QStringLiteral("/Gyrolan.ini"))
        , units(std::make_unique<TMeasurements>(folder, folder + QStringLiteral("/user/angles.ini")))
        , skins(WriteSkins(folder, messages))
        , commands(state, options, *units, skins, TProgramPaths::PortableIn(folder, TBaseFolders::FromEnvironment()),
                   *this, messages)
        , m_folder(folder)
    { }

    // The catalogue as the next start of the program would read it.
    std::unique_ptr<TMeasurements> SavedUnits() const
    {
        return std::make_unique<TMeasurements>(m_folder, m_folder + QStringLiteral("/user/angles.ini"));
    }

    void ShowHelp() override
    {
        callThread = QThread::currentThread();
        if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
        log << QStringLiteral("ShowHelp");
    }
    void OpenWebLink(const QString& action) override { log << QStringLiteral("OpenWebLink(%1)").arg(action); }
    void HideOrClose() override { log << QStringLiteral("HideOrClose"); }
    void RestoreFromTray() override { log << QStringLiteral("RestoreFromTray"); }
    void ShowCustomUnitsDialog() override
    {
        log << QStringLiteral("ShowCustomUnitsDialog");
        if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
        if (whileDialogOpen) whileDialogOpen();
    }
    void CloseForGood() override { log << QStringLiteral("CloseForGood"); }
    void ApplyStayOnTop() override { log << QStringLiteral("ApplyStayOnTop"); }
    void RebuildLayers() override { log << QStringLiteral("RebuildLayers"); }
    TBeneathFit<double> EdgeBeneathArm(TArm arm) override
    {
        log << QStringLiteral("EdgeBeneathArm(%1)").arg(arm == TArm::A ? QStringLiteral("A") : QStringLiteral("B"));
        return {edgeAngle, fitFailure};
    }
    TBeneathFit<TCornerBeneath> CornerBeneathCentre() override
    {
        log << QStringLiteral("CornerBeneathCentre");
        return {corner, fitFailure};
    }
    void ShowFittedCorner(const TCornerBeneath&) override { log << QStringLiteral("ShowFittedCorner"); }

    // The skin folders: the default skin "默认" and the skins "Brass" and "Glass".
    QString SkinsFolder() const { return TSkinList::SkinsFolderOf(m_folder); }

    // The message boxes: recorded, or passed to `to` when a test sets it.
    class TBoxes final : public IMessageService {
    public:
        void ShowMessage(const QString& text, Severity severity) override
        {
            if (to)
                to->ShowMessage(text, severity);
            else
                recorded.ShowMessage(text, severity);
        }
        IMessageService* to = nullptr;
        TRecordedMessages recorded;
    };
    TBoxes boxes;
    // What the program hands everything that tells the user something.
    TDeferredMessages messages;
    TProtractorState state;
    TDexelOptions options;
    std::unique_ptr<TMeasurements> units;
    std::unique_ptr<TSkinList> skins;
    QStringList log;
    QString failure;
    // The thread the last ShowHelp ran on.
    QThread* callThread = nullptr;
    // Runs while the (modal) custom units dialog would be open.
    std::function<void()> whileDialogOpen;
    std::optional<double> edgeAngle;
    std::optional<TCornerBeneath> corner;
    TFitFailure fitFailure = TFitFailure::NothingFound;
    TProtractorCommands commands;

private:
    static std::unique_ptr<TSkinList> WriteSkins(const QString& folder, IMessageService& messages)
    {
        const QString skinsFolder = TSkinList::SkinsFolderOf(folder);
        const std::pair<QString, QString> skins[] = {
            {TSkinList::DefaultSkinPathOf(folder), QStringLiteral("默认")},
            {TSkinList::DescriptorPathIn(skinsFolder, QStringLiteral("Brass"), QStringLiteral("skin.ini")),
             QStringLiteral("Brass")},
            {TSkinList::DescriptorPathIn(skinsFolder, QStringLiteral("Glass"), QStringLiteral("skin.ini")),
             QStringLiteral("Glass")},
        };
        for (const auto& [path, name] : skins) {
            const QString skinFolder = QFileInfo(path).path();
            WriteTestSkin(skinFolder);
            IniFile ini(skinFolder + QStringLiteral("/skin.ini"));
            ini.WriteString(QString::fromUtf8("一般"), QString::fromUtf8("名称"), name);
            ini.SaveAs(path);
        }
        return std::make_unique<TSkinList>(skinsFolder, QString(), TSkinList::DefaultSkinPathOf(folder), messages);
    }

    QString m_folder;
};

// Counts the arrivals of one bus signal.
class TSignalCounter : public QObject {
    Q_OBJECT
public:
    int count = 0;
public slots:
    void Hit() { ++count; }
};

// Records the PropertiesChanged announcements of the application object and
// how many had arrived at each OnUpdate.
class TPropertiesRecorder : public QObject {
    Q_OBJECT
public:
    QList<QVariantMap> changes;
    int updates = 0;
    int changesAtLastUpdate = -1;
public slots:
    void Changed(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        if (interface == QLatin1String(GyrolanBus::ApplicationInterface)) changes << changed;
    }
    void Updated()
    {
        ++updates;
        changesAtLastUpdate = int(changes.size());
    }
};

// Runs the event loop until pred holds or five seconds pass; the limit only
// stops a broken test from hanging, it measures nothing.
inline bool WaitFor(const std::function<bool()>& pred)
{
    QDeadlineTimer deadline(5000);
    while (!pred()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Every test gets a private bus daemon (one for the whole program), a fresh
// server connection with the objects published on it over a fake host, and
// a separate client connection that calls them as another program would.
class AutomationBusTest : public ::testing::Test {
public:
    static void StopDaemon();

protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Calls a member of the object at path; args as the bus carries them.
    QDBusMessage Call(const char* path, const char* interface, const QString& member, const QVariantList& args = {});
    QDBusMessage App(const QString& member, const QVariantList& args = {})
    {
        return Call(GyrolanBus::ApplicationPath, GyrolanBus::ApplicationInterface, member, args);
    }
    QDBusMessage UnitsCall(const QString& member, const QVariantList& args = {})
    {
        return Call(GyrolanBus::UnitsPath, GyrolanBus::UnitsInterface, member, args);
    }
    QDBusMessage SkinsCall(const QString& member, const QVariantList& args = {})
    {
        return Call(GyrolanBus::SkinsPath, GyrolanBus::SkinsInterface, member, args);
    }
    // Connects counter to a signal of the application object; a round trip
    // afterwards makes sure the bus has the match rule before anything fires.
    void Listen(const char* signal, TSignalCounter& counter);
    void ListenToPropertyChanges(TPropertiesRecorder& recorder);

    // The standard property interface on the application object. The server
    // runs in this same thread, so the calls keep the event loop going
    // (QDBusInterface::property would block it).
    QVariant GetProperty(const char* name);
    QDBusMessage SetProperty(const char* name, const QVariant& value);

    static QString BusAddress() { return s_address; }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TFakeAutomationHost> m_host;
    std::unique_ptr<TKelvaroGyrolan> m_app;
    QString m_serverName;
    QString m_clientName;

private:
    static QProcess* s_daemon;
    static QString s_address;
    static QString s_problem;
};

// The value of a reply that must have succeeded.
QVariant ReplyValue(const QDBusMessage& reply);
