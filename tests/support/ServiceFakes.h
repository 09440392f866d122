#pragma once

// Stand-ins for the service interfaces that record what the code under test
// asked of them, for tests of every folder.

#include "services/MessageService.h"
#include "services/QuitRequest.h"

#include <QList>
#include <QString>
#include <QStringList>

// Every message that would have been shown, in order, with its severity.
class TRecordedMessages final : public IMessageService {
public:
    void ShowMessage(const QString& text, Severity severity) override
    {
        shown << text;
        severities << severity;
    }
    QStringList shown;
    QList<Severity> severities;
};

// How often the application was asked to end.
class TRecordedQuits final : public IQuitRequester {
public:
    void RequestQuit() override { ++requests; }
    int requests = 0;
};
