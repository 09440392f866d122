#pragma once

#include "services/MessageService.h"

#include <QList>
#include <QString>

#include <utility>

// Holds back the message boxes that a piece of work raises, so that nothing
// waits on the user while the work runs: a bus call gets its reply first and
// the boxes show afterwards, from the event loop, through the service that
// was installed before.
class TDeferredMessages final : public IMessageService {
public:
    TDeferredMessages();
    // Restores the previous service and posts what was held back.
    ~TDeferredMessages() override;
    TDeferredMessages(const TDeferredMessages&) = delete;
    TDeferredMessages& operator=(const TDeferredMessages&) = delete;

    void ShowMessage(const QString& text, Severity severity) override;

private:
    IMessageService* m_previous;
    QList<std::pair<QString, Severity>> m_held;
};
