#pragma once

#include "services/InstalledService.h"

#include <QCoreApplication>
#include <QMetaObject>

// Some failures (a skin whose image cannot be loaded) leave the program unable
// to go on; the logic then asks the application to end once control returns to
// the event loop, rather than exiting under the feet of its callers. Tests
// install a recorder instead.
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

inline IQuitRequester& CurrentQuitRequester()
{
    static TEventLoopQuitRequester fallback;
    return TInstalledService<IQuitRequester>::Current(fallback);
}

// Installs a requester (nullptr restores the event-loop one) and returns the previous one.
inline IQuitRequester* InstallQuitRequester(IQuitRequester* requester)
{
    return TInstalledService<IQuitRequester>::Install(requester);
}

inline void RequestApplicationQuit()
{
    CurrentQuitRequester().RequestQuit();
}

using TScopedQuitRequester = TScopedService<IQuitRequester>;
