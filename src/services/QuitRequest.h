#pragma once

#include <QCoreApplication>
#include <QMetaObject>

// Some failures (a skin whose image cannot be loaded) leave the program unable
// to go on; the logic then asks the application to end once control returns to
// the event loop, rather than exiting under the feet of its callers. Whoever
// needs one is handed it; tests hand a recorder.
class IQuitRequester {
public:
    virtual ~IQuitRequester() = default;
    virtual void RequestQuit() = 0;
};

// Posts the quit to the event loop, so it also works when the request comes
// before the loop has started (a broken default skin at start-up).
class TEventLoopQuitRequester final : public IQuitRequester {
public:
    void RequestQuit() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    }
};
