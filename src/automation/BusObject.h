#pragma once

#include "automation/AutomationObject.h"
#include "automation/DeferredMessages.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMetaMethod>
#include <QString>
#include <QVariantMap>

#include <functional>

// Serves one automation object on the bus under one interface, straight from
// its meta-object:
// - every public slot is a method; its result is named after the member;
// - every Q_PROPERTY can be read with org.freedesktop.DBus.Properties, and a
//   writable one written there too, through its "Set" + name method, so a
//   write has the rules and errors of that method;
// - signals are sent by SendSignal;
// - each member carries its DISPID (class info "DispId <member>"; a Set…
//   method shares its member's) as the annotation com.kelvaro.Gyrolan.DispId;
// - PropertiesChanged is sent for the properties whose values differ from
//   those last announced (CONSTANT ones never change and say so).
// A member that fails leaves its message in the object's LastError; the
// caller gets it as a com.kelvaro.Gyrolan.Error.Unexpected error reply.
// Message boxes raised during a call show only after the reply has gone.
class TBusObject final : public QDBusVirtualObject {
    Q_OBJECT

public:
    // messages: what holds back the boxes a call raises; it outlives the object.
    TBusObject(TAutomationObject& target, QString interfaceName, QString path, TDeferredMessages& messages,
               QObject* parent = nullptr);

    // Registers at the path; later announcements and signals go out there.
    bool Register(QDBusConnection connection);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    // Sends a signal of the interface with no arguments.
    void SendSignal(const QString& name);
    // Sends PropertiesChanged for what changed since the last announcement.
    void AnnounceChanges();

    // Serves other's interface at this object's path as well (its methods
    // only: calls naming that interface, and the introspection). other is
    // not registered itself and must outlive this object's registration.
    void ServeAlso(TBusObject& other) { m_alsoServed = &other; }

    // Told the unique bus name of every client that sends the object a call.
    std::function<void(const QString&)> OnCall;
    // Whether a frame is coming that announces what a call changed, just
    // before its OnUpdate; without one the call's changes are announced once
    // its reply has gone.
    std::function<bool()> FrameComing;

private:
    QDBusMessage CallMethod(const QDBusMessage& message, const QString& name, const QVariantList& args);
    // The index of the property a Properties call names (interface first,
    // then, for Get and Set, the name), or -1 with the error reply in error
    // (GetAll names none: -1 with no error).
    int NamedProperty(const QDBusMessage& message, QDBusMessage* error) const;
    QDBusMessage GetProperty(const QDBusMessage& message);
    QDBusMessage GetAllProperties(const QDBusMessage& message);
    QDBusMessage SetProperty(const QDBusMessage& message);
    QVariantMap ReadProperties(bool changingOnly);
    // After a call's reply: writes that draw nothing (options, units) show
    // up without waiting for a redraw; the others with the frame that draws them.
    void AnnounceAfterCall();

    TAutomationObject& m_target;
    TDeferredMessages& m_messages;
    QString m_interface;
    QString m_path;
    QDBusConnection m_connection;
    QVariantMap m_announced;
    bool m_called = false; // a member ran since the last announcement after a call
    TBusObject* m_alsoServed = nullptr;
};
