#pragma once

#include <QObject>
#include <QString>

// What the three automation objects share: a member that fails keeps its
// message here, and whoever called it (the bus, or code in the program)
// reads it after the call. Members are plain slots and Q_PROPERTYs; the
// bus side (TBusObject) finds them through the meta-object.
class TAutomationObject : public QObject {
public:
    using QObject::QObject;

    // The message of the last failed member; empty after a member that
    // succeeded.
    const QString& LastError() const { return m_lastError; }
    // The bus error name of the last failure; empty for the general one.
    const QString& LastErrorName() const { return m_lastErrorName; }
    void ClearLastError()
    {
        m_lastError.clear();
        m_lastErrorName.clear();
    }

protected:
    QString m_lastError;
    QString m_lastErrorName;
};
