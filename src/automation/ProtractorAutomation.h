#pragma once

#include "automation/AutomationObjects.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <memory>

class TClientLifetime;
class TDeferredMessages;
class TDesktopActivation;
class TProtractorController;

// The protractor as scripts and the desktop reach it: the automation
// objects over the controller's commands, the launcher's activation, and the
// life of a copy the bus started for a client. What a call changes reaches
// the bus with the frame that draws it, in one announcement just before
// OnUpdate, or once after the reply when no frame comes.
class TProtractorAutomation : public QObject {
    Q_OBJECT

public:
    // activate: shows the protractor in front, as the launcher asks;
    // messages: what holds back the boxes a call raises until its reply has
    // gone. Both the controller and messages outlive this object.
    TProtractorAutomation(TProtractorController& controller, TDeferredMessages& messages,
                          std::function<void()> activate, QObject* parent = nullptr);
    ~TProtractorAutomation() override;

    // Offers the launcher's activation and the objects on the bus. Without a
    // session bus, or with another copy already answering, the program is
    // simply not scriptable this time.
    void Publish(QDBusConnection bus);
    // The bus started the program for a client: it ends, saving as on quit,
    // once every client that called it has left, unless the user took over.
    void EndWhenClientsLeave(QDBusConnection bus);
    // Saves as a real close does: the bus name goes first, so that a
    // client's next call starts a new copy rather than reaching this one
    // while it goes; OnQuit comes after the save. Once only.
    void SaveOnClose();

    TKelvaroGyrolan& Application() { return *m_application; }

private:
    void Activate();

    TProtractorController& m_controller;
    std::function<void()> m_activate;
    std::unique_ptr<TKelvaroGyrolan> m_application;
    TDesktopActivation* m_desktopActivation = nullptr;
    TClientLifetime* m_clientLifetime = nullptr;
    bool m_saved = false;
};
