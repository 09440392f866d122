/*
 * Messages go straight to the wrapped boxes unless a THold is alive. Holds nest through a counter,
 * and when it falls to zero the held messages are moved out and shown from a zero-delay timer,
 * after the current call has returned.
 */
#include "automation/DeferredMessages.h"

#include <QCoreApplication>
#include <QTimer>

TDeferredMessages::TDeferredMessages(IMessageService& boxes)
    : m_boxes(boxes)
{ }

TDeferredMessages::~TDeferredMessages()
{
    *m_alive = false;
}

void TDeferredMessages::ShowMessage(const QString& text, Severity severity)
{
    if (m_holds > 0)
        m_held.append({text, severity});
    else
        m_boxes.ShowMessage(text, severity);
}

void TDeferredMessages::Release()
{
    if (m_held.isEmpty()) return;
    // std::exchange empties m_held so later messages start a fresh batch; alive is captured by
    // value so the posted lambda can see that this object has been destroyed.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [this, alive = m_alive, held = std::exchange(m_held, {})] {
                           if (!*alive) return;
                           for (const auto& [text, severity] : held)
                               m_boxes.ShowMessage(text, severity);
                       });
}

TDeferredMessages::THold::THold(TDeferredMessages* messages)
    : m_messages(messages)
{
    if (m_messages) ++m_messages->m_holds;
}

TDeferredMessages::THold::~THold()
{
    // Only the outermost hold's end releases; a hold built on a null pointer does nothing.
    if (m_messages && --m_messages->m_holds == 0) m_messages->Release();
}
