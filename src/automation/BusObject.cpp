/*
 * Serves a QObject-based automation target as a virtual D-Bus object, reading its meta-object on
 * every request to build the introspection XML and to find the members that calls name.
 * handleMessage sends Properties calls to GetProperty, GetAllProperties or SetProperty, sends
 * calls on this interface (or on none) to CallMethod, and hands calls naming the also-served
 * interface to that object. A property write becomes a call of its "Set" slot, so it shares the
 * method path's argument matching, error reporting and message hold. Register stores a snapshot of
 * the changeable properties in m_announced, and AnnounceChanges later compares against it and
 * sends only the differences.
 */
#include "automation/BusObject.h"

#include "automation/AutomationObjects.h"
#include "automation/DeferredMessages.h"

#include <QDBusMetaType>
#include <QDBusVariant>
#include <QMetaProperty>

#include <array>
#include <cmath>
#include <utility>

namespace {

const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const char DispIdAnnotation[] = "com.kelvaro.Gyrolan.DispId";

// Gives an empty string for a type with no registered D-Bus signature.
QString Signature(QMetaType type)
{
    const char* signature = QDBusMetaType::typeToSignature(type);
    return signature ? QString::fromLatin1(signature) : QString();
}

// Joins the parameter signatures, so a slot taking (int, QString) gives "is"; a parameter of an
// unregistered type adds nothing and cannot be told apart from a missing one.
QString InSignature(const QMetaMethod& method)
{
    QString signature;
    for (int i = 0; i < method.parameterCount(); ++i)
        signature += Signature(method.parameterMetaType(i));
    return signature;
}

// Keeps only members declared in the target's own class (index at or past methodOffset) that are
// public slots or signals, so QObject's inherited slots such as deleteLater are never exported.
bool Exported(const QMetaMethod& method, const QMetaObject& meta)
{
    return method.methodIndex() >= meta.methodOffset() && method.access() == QMetaMethod::Public
        && (method.methodType() == QMetaMethod::Slot || method.methodType() == QMetaMethod::Signal);
}

// The member whose DISPID a method or property carries: its own, or for a
// Set… method, the member it writes.
QString DispIdOf(const QMetaObject& meta, const QString& name)
{
    // Tries the name first, then the name without "Set": for "SetSpeed" it looks up "DispId
    // SetSpeed", then "DispId Speed". The empty second candidate for a name without the prefix, or
    // for plain "Set", is skipped.
    for (const QString& member : {name, name.startsWith(QLatin1String("Set")) ? name.mid(3) : QString()}) {
        if (member.isEmpty()) continue;
        const int index = meta.indexOfClassInfo(("DispId " + member).toLatin1().constData());
        if (index >= 0) return QString::fromLatin1(meta.classInfo(index).value());
    }
    return {};
}

QString Annotation(const char* name, const QString& value)
{
    return QStringLiteral("      <annotation name=\"%1\" value=\"%2\"/>\n")
        .arg(QLatin1String(name), value.toHtmlEscaped());
}

// A value read twice is the same value, NaN included.
bool SameValue(const QVariant& a, const QVariant& b)
{
    // QVariant equality treats NaN as unequal to itself, so without this check a NaN property
    // would be announced as changed after every call.
    if (a.metaType().id() == QMetaType::Double && b.metaType().id() == QMetaType::Double && std::isnan(a.toDouble())
        && std::isnan(b.toDouble()))
        return true;
    return a == b;
}

QString Escaped(const QByteArray& text)
{
    return QString::fromLatin1(text).toHtmlEscaped();
}

} // namespace

// m_connection is replaced in Register; until then SendSignal and AnnounceChanges check
// isConnected before they send anything.
TBusObject::TBusObject(TAutomationObject& target, QString interfaceName, QString path, TDeferredMessages& messages,
                       QObject* parent)
    : QDBusVirtualObject(parent)
    , m_target(target)
    , m_messages(messages)
    , m_interface(std::move(interfaceName))
    , m_path(std::move(path))
    , m_connection(QString())
{ }

bool TBusObject::Register(QDBusConnection connection)
{
    m_connection = connection;
    // The baseline must exist before the first call: with an empty m_announced, every property
    // reads as an invalid QVariant there, and all of them would be announced as changed.
    m_announced = ReadProperties(true);
    // SingleNode serves this exact path only, not the paths below it.
    return connection.registerVirtualObject(m_path, this, QDBusConnection::SingleNode);
}

QString TBusObject::introspect(const QString& path) const
{
    const QMetaObject& meta = *m_target.metaObject();
    QString xml = QStringLiteral("  <interface name=\"%1\">\n").arg(m_interface);
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (!Exported(method, meta)) continue;
        const bool isSignal = method.methodType() == QMetaMethod::Signal;
        const QString kind = isSignal ? QStringLiteral("signal") : QStringLiteral("method");
        xml += QStringLiteral("    <%1 name=\"%2\">\n").arg(kind, Escaped(method.name()));
        const QList<QByteArray> names = method.parameterNames();
        // Slot arguments get direction "in"; signal arguments get no direction attribute. A
        // missing parameter name becomes an empty name through value(p).
        for (int p = 0; p < method.parameterCount(); ++p)
            xml += QStringLiteral("      <arg name=\"%1\" type=\"%2\"%3/>\n")
                       .arg(Escaped(names.value(p)), Signature(method.parameterMetaType(p)),
                            isSignal ? QString() : QStringLiteral(" direction=\"in\""));
        // Class info "<method> outputs" describes a slot that returns a QVariantList as several
        // named out-arguments.
        const int outputs = meta.indexOfClassInfo(QByteArray(method.name() + " outputs").constData());
        if (method.returnMetaType() == QMetaType::fromType<QVariantList>() && outputs >= 0) {
            // Several results: "signature:name" pairs, apart by spaces.
            for (const QString& output : QString::fromLatin1(meta.classInfo(outputs).value()).split(QLatin1Char(' '))) {
                // For class info "i:count s:label" this gives type "i" named "count", then type
                // "s" named "label"; a part with no colon gets an empty name.
                const QStringList parts = output.split(QLatin1Char(':'));
                xml += QStringLiteral("      <arg name=\"%1\" type=\"%2\" direction=\"out\"/>\n")
                           .arg(Escaped(parts.value(1).toLatin1()), parts.value(0));
            }
        } else if (method.returnMetaType().id() != QMetaType::Void) {
            // A single result is named after the method itself.
            xml += QStringLiteral("      <arg name=\"%1\" type=\"%2\" direction=\"out\"/>\n")
                       .arg(Escaped(method.name()), Signature(method.returnMetaType()));
        }
        const QString dispId = DispIdOf(meta, QString::fromLatin1(method.name()));
        if (!dispId.isEmpty()) xml += Annotation(DispIdAnnotation, dispId);
        xml += QStringLiteral("    </%1>\n").arg(kind);
    }
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        xml += QStringLiteral("    <property name=\"%1\" type=\"%2\" access=\"%3\">\n")
                   .arg(Escaped(property.name()), Signature(property.metaType()),
                        property.isWritable() ? QStringLiteral("readwrite") : QStringLiteral("read"));
        const QString dispId = DispIdOf(meta, QString::fromLatin1(property.name()));
        if (!dispId.isEmpty()) xml += Annotation(DispIdAnnotation, dispId);
        // CONSTANT properties are marked "const" for clients, and ReadProperties leaves them out
        // of change tracking to match.
        if (property.isConstant())
            xml += Annotation("org.freedesktop.DBus.Property.EmitsChangedSignal", QStringLiteral("const"));
        xml += QStringLiteral("    </property>\n");
    }
    xml += QStringLiteral("  </interface>\n");
    // Appends the other object's interface block, so both interfaces appear at this one path.
    return m_alsoServed ? xml + m_alsoServed->introspect(path) : xml;
}

bool TBusObject::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // Returning false leaves signals, replies and errors to the bus library.
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    const QString interface = message.interface();
    // Bus browsers only look; a copy the bus started for them counts them as
    // callers all the same, so that it ends when they have gone.
    const bool standard = interface == QLatin1String("org.freedesktop.DBus.Introspectable")
        || interface == QLatin1String("org.freedesktop.DBus.Peer")
        || (interface.isEmpty() && message.member() == QLatin1String("Introspect"));
    if (standard) {
        // Introspect and Peer calls still count as client activity through OnCall, even though
        // this object does not answer them.
        if (OnCall && !message.service().isEmpty()) OnCall(message.service());
        // Introspectable and Peer are answered by the bus library.
        return false;
    }
    QDBusMessage reply;
    if (interface == PropertiesInterface) {
        const QString member = message.member();
        // The signature must match exactly; a Get with other argument types falls through to the
        // UnknownMethod reply.
        if (member == QLatin1String("Get") && message.signature() == QLatin1String("ss"))
            reply = GetProperty(message);
        else if (member == QLatin1String("GetAll") && message.signature() == QLatin1String("s"))
            reply = GetAllProperties(message);
        else if (member == QLatin1String("Set") && message.signature() == QLatin1String("ssv"))
            reply = SetProperty(message);
        else
            reply = message.createErrorReply(
                QDBusError::UnknownMethod,
                QStringLiteral("No method %1.%2 with signature \"%3\"").arg(interface, member, message.signature()));
    } else if (interface.isEmpty() || interface == m_interface) {
        reply = CallMethod(message, message.member(), message.arguments());
    } else if (m_alsoServed && interface == m_alsoServed->m_interface) {
        // The other object does its own OnCall, reply and announcement, so this object returns at
        // once.
        return m_alsoServed->handleMessage(message, connection);
    } else {
        // An unknown interface is left to the library to reject.
        return false;
    }
    if (OnCall && !message.service().isEmpty()) OnCall(message.service());
    // A call that wants no reply still ran, so OnCall and the announcement still happen.
    if (message.isReplyRequired()) connection.send(reply);
    // Runs after the send, so any PropertiesChanged follows the reply on the bus.
    AnnounceAfterCall();
    return true;
}

QDBusMessage TBusObject::CallMethod(const QDBusMessage& message, const QString& name, const QVariantList& args)
{
    const QMetaObject& meta = *m_target.metaObject();
    // The message's own signature: a container arrives as a QDBusArgument,
    // whose type has no signature of its own and would pass for none at all.
    // A property write hands its value over already checked.
    QString signature;
    // A property write arrives with member "Set" while name is "Set<Property>". There the message
    // signature ("ssv") would be wrong, so the signature is built from the value that was already
    // unwrapped.
    if (message.member() == name) {
        signature = message.signature();
    } else {
        for (const QVariant& arg : args)
            signature += Signature(arg.metaType());
    }
    QStringList taken;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // Every same-named overload is tried in turn, and each one's signature is collected for
        // the error message.
        if (!Exported(method, meta) || method.methodType() != QMetaMethod::Slot || QLatin1String(method.name()) != name)
            continue;
        taken << QStringLiteral("\"%1\"").arg(InSignature(method));
        // With overloads taking "i" and "s", a call with "d" matches neither and gets the
        // InvalidArgs reply listing "\"i\" or \"s\"".
        if (InSignature(method) != signature) continue;

        // QMetaMethod::invoke takes at most ten arguments; unused entries stay empty
        // QGenericArguments.
        std::array<QGenericArgument, 10> in{};
        for (int p = 0; p < args.size() && p < int(in.size()); ++p)
            in[p] = QGenericArgument(args[p].metaType().name(), args[p].constData());
        QVariant result;
        QGenericReturnArgument out;
        if (method.returnMetaType().id() != QMetaType::Void) {
            // A default value of the return type gives invoke storage to write the result into.
            result = QVariant(method.returnMetaType());
            out = QGenericReturnArgument(method.returnMetaType().name(), result.data());
        }
        // Cleared first, so an error left by an earlier member is not reported against this call.
        m_target.ClearLastError();
        bool invoked = false;
        {
            // The hold lasts only for this block, so it covers the invocation and ends before the
            // reply is built.
            const TDeferredMessages::THold held(&m_messages);
            invoked = method.invoke(&m_target, Qt::DirectConnection, out, in[0], in[1], in[2], in[3], in[4], in[5],
                                    in[6], in[7], in[8], in[9]);
        }
        // Set even when invoke fails, so AnnounceAfterCall still checks for changes.
        m_called = true;
        if (!invoked)
            return message.createErrorReply(QDBusError::InternalError,
                                            QStringLiteral("%1 could not be called").arg(name));
        // A member reports failure by setting LastError; with no error name given, the generic
        // unexpected-error name is used.
        if (!m_target.LastError().isEmpty())
            return message.createErrorReply(m_target.LastErrorName().isEmpty()
                                                ? QString::fromLatin1(GyrolanBus::ErrorUnexpected)
                                                : m_target.LastErrorName(),
                                            m_target.LastError());
        // A list is several results, each an argument of the reply.
        if (result.metaType() == QMetaType::fromType<QVariantList>()) return message.createReply(result.toList());
        // A void slot leaves result invalid and gets an empty reply.
        return result.isValid() ? message.createReply(result) : message.createReply();
    }
    // The name exists but no overload matched the signature.
    if (!taken.isEmpty())
        return message.createErrorReply(QDBusError::InvalidArgs,
                                        QStringLiteral("%1.%2 takes the arguments %3, not \"%4\"")
                                            .arg(m_interface, name, taken.join(QStringLiteral(" or ")), signature));
    return message.createErrorReply(QDBusError::UnknownMethod,
                                    QStringLiteral("No method %1 in interface %2").arg(name, m_interface));
}

int TBusObject::NamedProperty(const QDBusMessage& message, QDBusMessage* error) const
{
    const QString interface = message.arguments().value(0).toString();
    // An empty interface name is accepted as meaning this object's interface.
    if (!interface.isEmpty() && interface != m_interface) {
        *error = message.createErrorReply(QDBusError::UnknownInterface,
                                          QStringLiteral("No interface %1 at %2").arg(interface, m_path));
        return -1;
    }
    // GetAll carries only the interface, so it returns -1 here with error left untouched.
    if (message.arguments().size() < 2) return -1;
    const QString name = message.arguments().value(1).toString();
    const QMetaObject& meta = *m_target.metaObject();
    const int index = meta.indexOfProperty(name.toLatin1().constData());
    // indexOfProperty gives -1 for an unknown name; inherited properties such as objectName sit
    // below propertyOffset and are refused the same way.
    if (index < meta.propertyOffset()) {
        *error = message.createErrorReply(QDBusError::UnknownProperty,
                                          QStringLiteral("No property %1 in interface %2").arg(name, m_interface));
        return -1;
    }
    return index;
}

QDBusMessage TBusObject::GetProperty(const QDBusMessage& message)
{
    QDBusMessage error;
    const int index = NamedProperty(message, &error);
    if (index < 0) return error;
    m_target.ClearLastError();
    QVariant value;
    {
        const TDeferredMessages::THold held(&m_messages);
        // The getter may set LastError, which was cleared just before.
        value = m_target.metaObject()->property(index).read(&m_target);
    }
    if (!m_target.LastError().isEmpty())
        return message.createErrorReply(QString::fromLatin1(GyrolanBus::ErrorUnexpected), m_target.LastError());
    // Wrapped in QDBusVariant so the reply carries a variant, as Get requires.
    return message.createReply(QVariant::fromValue(QDBusVariant(value)));
}

QDBusMessage TBusObject::GetAllProperties(const QDBusMessage& message)
{
    QDBusMessage error;
    // The index is ignored; only the interface check matters here. An untouched error keeps the
    // Invalid type, so ErrorMessage means the interface was refused.
    NamedProperty(message, &error);
    if (error.type() == QDBusMessage::ErrorMessage) return error;
    const TDeferredMessages::THold held(&m_messages);
    // Includes CONSTANT properties, unlike the snapshot used for announcements.
    return message.createReply(QVariant::fromValue(ReadProperties(false)));
}

QDBusMessage TBusObject::SetProperty(const QDBusMessage& message)
{
    QDBusMessage error;
    const int index = NamedProperty(message, &error);
    if (index < 0) return error;
    const QMetaProperty property = m_target.metaObject()->property(index);
    const QString name = QString::fromLatin1(property.name());
    if (!property.isWritable())
        return message.createErrorReply(QDBusError::PropertyReadOnly,
                                        QStringLiteral("The property %1 is read-only").arg(name));
    // Unwraps the third argument's variant to the plain value.
    const QVariant value = qvariant_cast<QDBusVariant>(message.arguments().value(2)).variant();
    // Compares D-Bus signatures rather than Qt types: an int property accepts any value that
    // arrives as "i".
    if (Signature(value.metaType()) != Signature(property.metaType()))
        return message.createErrorReply(QDBusError::InvalidArgs,
                                        QStringLiteral("The property %1 takes the type \"%2\", not \"%3\"")
                                            .arg(name, Signature(property.metaType()), Signature(value.metaType())));
    // The write needs a slot named "Set" plus the property name; without one, CallMethod answers
    // with UnknownMethod.
    return CallMethod(message, QStringLiteral("Set") + name, {value});
}

QVariantMap TBusObject::ReadProperties(bool changingOnly)
{
    const QMetaObject& meta = *m_target.metaObject();
    QVariantMap values;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        if (changingOnly && property.isConstant()) continue;
        // These reads run outside any message hold, and their errors are discarded just below.
        values.insert(QString::fromLatin1(property.name()), property.read(&m_target));
    }
    // Reading never counts as a failed member.
    m_target.ClearLastError();
    return values;
}

void TBusObject::SendSignal(const QString& name)
{
    if (m_connection.isConnected()) m_connection.send(QDBusMessage::createSignal(m_path, m_interface, name));
}

void TBusObject::AnnounceChanges()
{
    if (!m_connection.isConnected()) return;
    // Only non-constant properties are compared.
    const QVariantMap now = ReadProperties(true);
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // A property missing from m_announced reads as an invalid QVariant, so it is reported as
        // changed.
        if (!SameValue(m_announced.value(it.key()), it.value())) changed.insert(it.key(), it.value());
    }
    // The snapshot is replaced even when nothing differs.
    m_announced = now;
    if (changed.isEmpty()) return;
    QDBusMessage signal = QDBusMessage::createSignal(m_path, PropertiesInterface, QStringLiteral("PropertiesChanged"));
    // The arguments are the interface, the changed values and an empty list of invalidated names.
    signal << m_interface << QVariant::fromValue(changed) << QStringList();
    m_connection.send(signal);
}

void TBusObject::AnnounceAfterCall()
{
    // Clearing the flag means one call gives at most one announcement, even when the frame takes
    // over.
    if (!std::exchange(m_called, false)) return;
    // When a frame is coming, it announces the changes instead, so this announcement is skipped.
    if (FrameComing && FrameComing()) return;
    AnnounceChanges();
}
