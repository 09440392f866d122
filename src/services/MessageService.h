#pragma once

#include "services/InstalledService.h"

#include <QString>

#include <cstdio>

// The few messages the headless logic must put in front of the user (skin
// problems, mostly) go through this interface, so that the logic never opens
// a window itself. The window layer installs an implementation that shows a
// message box; tests install one that records what would have been shown.
class IMessageService {
public:
    enum class Severity { Information, Warning, Error };

    virtual ~IMessageService() = default;
    // Shows a plain message with an OK button and returns when it is dismissed.
    virtual void ShowMessage(const QString& text, Severity severity) = 0;
};

// Used until a window layer installs its own: without a window system the
// best place for a message is the standard error stream.
class TStderrMessageService final : public IMessageService {
public:
    void ShowMessage(const QString& text, Severity) override
    {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
    }
};

// The service in use; never null.
inline IMessageService& CurrentMessageService()
{
    static TStderrMessageService fallback;
    return TInstalledService<IMessageService>::Current(fallback);
}

// Installs a service (nullptr restores the stderr fallback) and returns the
// previous one. The caller keeps ownership and must outlive its installation.
inline IMessageService* InstallMessageService(IMessageService* service)
{
    return TInstalledService<IMessageService>::Install(service);
}

inline void ShowMessage(const QString& text, IMessageService::Severity severity)
{
    CurrentMessageService().ShowMessage(text, severity);
}

using TScopedMessageService = TScopedService<IMessageService>;
