#include "automation/DeferredMessages.h"

#include <QCoreApplication>
#include <QTimer>

TDeferredMessages::TDeferredMessages()
    : m_previous(InstallMessageService(this))
{ }

TDeferredMessages::~TDeferredMessages()
{
    InstallMessageService(m_previous);
    if (m_held.isEmpty()) return;
    // The service current when the boxes show, not the one current now: a
    // test or the window may have replaced it in between.
    QTimer::singleShot(0, QCoreApplication::instance(), [held = m_held] {
        for (const auto& [text, severity] : held)
            ::ShowMessage(text, severity);
    });
}

void TDeferredMessages::ShowMessage(const QString& text, Severity severity)
{
    m_held.append({text, severity});
}
