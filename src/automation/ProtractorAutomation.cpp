/*
 * Builds the application object over the controller's commands and ties its announcements to
 * completed frames. Publish registers the launcher activation before the automation objects.
 * EndWhenClientsLeave adds a lifetime that records each caller; when it reports the end, the
 * program withdraws from the bus and closes for good. SaveOnClose withdraws, saves and fires
 * OnQuit, once.
 */
#include "automation/ProtractorAutomation.h"

#include "automation/ClientLifetime.h"
#include "automation/DesktopActivation.h"
#include "protractor/ProtractorController.h"

TProtractorAutomation::TProtractorAutomation(TProtractorController& controller, TDeferredMessages& messages,
                                             std::function<void()> activate, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_activate(std::move(activate))
    , m_application(std::make_unique<TKelvaroGyrolan>(controller.Commands(), messages))
{
    // Properties that a completed frame changed are announced before its
    // OnUpdate, so a client that reads them on OnUpdate finds them fresh.
    m_controller.AddFrameListener([this] { m_application->FireOnUpdate(); });
    // The application asks this whether a frame is on its way, to choose between announcing with
    // it or after the reply.
    m_application->SetFrameWatch([this] { return m_controller.FrameComing(); });
}

TProtractorAutomation::~TProtractorAutomation() = default;

void TProtractorAutomation::Publish(QDBusConnection bus)
{
    m_desktopActivation = new TDesktopActivation([this] { Activate(); }, this);
    m_desktopActivation->Register(bus);
    m_application->Publish(bus);
}

void TProtractorAutomation::EndWhenClientsLeave(QDBusConnection bus)
{
    // A second call keeps the first lifetime.
    if (m_clientLifetime) return;
    m_clientLifetime = new TClientLifetime(bus, this);
    m_clientLifetime->WatchUserInput();
    m_application->SetClientCallWatcher(
        [lifetime = m_clientLifetime](const QString& client) { lifetime->ClientCalled(client); });
    connect(m_clientLifetime, &TClientLifetime::LastClientLeft, this, [this] {
        m_application->Withdraw();
        m_controller.Window().CloseForGood();
    });
}

void TProtractorAutomation::SaveOnClose()
{
    if (m_saved) return;
    m_saved = true;
    m_application->Withdraw();
    m_controller.SaveAll();
    m_application->FireOnQuit();
}

void TProtractorAutomation::Activate()
{
    // A launcher activation counts as the user taking over, so a bus-started copy stops ending by
    // itself.
    if (m_clientLifetime) m_clientLifetime->UserInteracted();
    if (m_activate) m_activate();
}
