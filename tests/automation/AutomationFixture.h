#pragma once

#include "automation/AutomationHost.h"
#include "automation/AutomationObjects.h"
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

// Stands in for the protractor window: real state, options and unit
// catalogue in a scratch folder; every command only writes to the log.
class TFakeAutomationHost : public IAutomationHost {
public:
    explicit TFakeAutomationHost(const QString& folder)
        : options(folder + QStringLiteral("/Gyrolan.ini")),
          units(std::make_unique<TMeasurements>(folder, folder + QStringLiteral("/user/angles.ini"))),
          m_folder(folder)
    {
    }

    // The catalogue as the next start of the program would read it.
    void ReloadUnits() { units = std::make_unique<TMeasurements>(m_folder, m_folder + QStringLiteral("/user/angles.ini")); }

    TProtractorState& State() override { return state; }
    TDexelOptions& Options() override { return options; }
    TMeasurements& Units() override { return *units; }

    void SetStickyAngle(bool on) override { options.StickyAngle = on; log << QStringLiteral("SetStickyAngle(%1)").arg(on); }
    void SetLinkAngles(bool on) override { options.LinkAngles = on; log << QStringLiteral("SetLinkAngles(%1)").arg(on); }
    void SetStayOnTop(bool on) override { options.StayOnTop = on; log << QStringLiteral("SetStayOnTop(%1)").arg(on); }
    int OpacityPercent() const override { return 100 - options.Transparency; }
    void SetOpacityPercent(int percent) override
    {
        options.Transparency = 100 - percent;
        log << QStringLiteral("SetOpacityPercent(%1)").arg(percent);
    }
    void ShowHelp() override
    {
        callThread = QThread::currentThread();
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        log << QStringLiteral("ShowHelp");
    }
    void OpenWebLink(const QString& action) override { log << QStringLiteral("OpenWebLink(%1)").arg(action); }
    void HideOrClose() override { log << QStringLiteral("HideOrClose"); }
    void RestoreFromTray() override { log << QStringLiteral("RestoreFromTray"); }
    void ShowCustomUnitsDialog() override
    {
        log << QStringLiteral("ShowCustomUnitsDialog");
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        if (whileDialogOpen)
            whileDialogOpen();
    }
    void SwapAngles() override
    {
        state.SwapAngles();
        log << QStringLiteral("SwapAngles");
    }
    void CloseWindow() override { log << QStringLiteral("CloseWindow"); }

    std::optional<double> FitArmToEdge(TArm arm) override
    {
        log << QStringLiteral("FitArmToEdge(%1)").arg(arm == TArm::A ? QStringLiteral("A") : QStringLiteral("B"));
        return edgeAngle;
    }

    int SkinsCount() const override { return static_cast<int>(skinNames.size()); }
    int SelectedSkin() const override { return selectedSkin; }
    QString SkinFolder() const override { return QStringLiteral("/opt/gyrolan/skins"); }
    QString SkinName(int index) const override { return skinNames.at(index); }
    QString SkinPath(int index) const override { return skinPaths.at(index); }
    QString SelectSkin(int index) override
    {
        log << QStringLiteral("SelectSkin(%1)").arg(index);
        if (!skinFailure.isEmpty()) {
            // As the catalogue does for a skin it cannot load.
            ShowMessage(skinFailure, IMessageService::Severity::Information);
            return skinFailure;
        }
        if (index < SkinsCount() && index != selectedSkin)
            selectedSkin = index;
        return {};
    }

    TProtractorState state;
    TDexelOptions options;
    std::unique_ptr<TMeasurements> units;
    QStringList log;
    QString failure;
    QString skinFailure;
    // The thread the last ShowHelp ran on.
    QThread* callThread = nullptr;
    // Runs while the (modal) custom units dialog would be open.
    std::function<void()> whileDialogOpen;
    QStringList skinNames{QStringLiteral("默认"), QStringLiteral("Brass"), QStringLiteral("Glass")};
    QStringList skinPaths{QStringLiteral("/opt/gyrolan/default/default.ini"),
                          QStringLiteral("/opt/gyrolan/skins/Brass/brass.ini"),
                          QStringLiteral("/opt/gyrolan/skins/Glass/glass.ini")};
    int selectedSkin = 0;
    std::optional<double> edgeAngle;

private:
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
        if (interface == QLatin1String(GyrolanBus::ApplicationInterface))
            changes << changed;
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
        if (deadline.hasExpired())
            return false;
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
    QDBusMessage Call(const char* path, const char* interface, const QString& member,
                      const QVariantList& args = {});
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
