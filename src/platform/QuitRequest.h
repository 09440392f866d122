#pragma once

#include <QCoreApplication>
#include <QMetaObject>

// Some failures (a skin whose image cannot be loaded) leave the program unable
// to go on; the logic then asks the application to end once control returns to
// the event loop, rather than exiting under the feet of its callers. Tests
// install a recorder instead.
class IQuitRequester {
public:
    virtual ~IQuitRequester() = default;
    virtual void requestQuit() = 0;
};

// Posts the quit to the event loop, so it also works when the request comes
// before the loop has started (a broken default skin at start-up).
class TEventLoopQuitRequester final : public IQuitRequester {
public:
    void requestQuit() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    }
};

namespace QuitRequestDetail {
inline IQuitRequester*& installed()
{
    static IQuitRequester* requester = nullptr;
    return requester;
}
} // namespace QuitRequestDetail

inline IQuitRequester& CurrentQuitRequester()
{
    static TEventLoopQuitRequester fallback;
    IQuitRequester* requester = QuitRequestDetail::installed();
    return requester ? *requester : fallback;
}

// Installs a requester (nullptr restores the event-loop one) and returns the previous one.
inline IQuitRequester* InstallQuitRequester(IQuitRequester* requester)
{
    IQuitRequester* previous = QuitRequestDetail::installed();
    QuitRequestDetail::installed() = requester;
    return previous;
}

inline void RequestApplicationQuit()
{
    CurrentQuitRequester().requestQuit();
}

class TScopedQuitRequester {
public:
    explicit TScopedQuitRequester(IQuitRequester& requester)
        : m_previous(InstallQuitRequester(&requester))
    {
    }
    ~TScopedQuitRequester() { InstallQuitRequester(m_previous); }
    TScopedQuitRequester(const TScopedQuitRequester&) = delete;
    TScopedQuitRequester& operator=(const TScopedQuitRequester&) = delete;

private:
    IQuitRequester* m_previous;
};
