#pragma once

#include "services/MessageService.h"

#include <QList>
#include <QString>

#include <memory>
#include <utility>

// Holds back the message boxes that a piece of work raises, so that nothing
// waits on the user while the work runs: a bus call gets its reply first and
// the boxes show afterwards, from the event loop. Outside such work a
// message goes straight to the boxes.
class TDeferredMessages final : public IMessageService {
public:
    // boxes: what shows the messages; it outlives this object.
    explicit TDeferredMessages(IMessageService& boxes);
    ~TDeferredMessages() override;
    TDeferredMessages(const TDeferredMessages&) = delete;
    TDeferredMessages& operator=(const TDeferredMessages&) = delete;

    void ShowMessage(const QString& text, Severity severity) override;

    // While one lives, messages are held; when the last one ends, what was
    // held is posted to the event loop.
    class THold {
    public:
        explicit THold(TDeferredMessages* messages);
        ~THold();
        THold(const THold&) = delete;
        THold& operator=(const THold&) = delete;

    private:
        TDeferredMessages* m_messages;
    };

private:
    void Release();

    IMessageService& m_boxes;
    int m_holds = 0;
    QList<std::pair<QString, Severity>> m_held;
    // Tells a posted release that this object has gone meanwhile.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
