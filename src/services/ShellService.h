#pragma once

#include <QString>
#include <QUrl>

// Opening addresses and starting other programs, as the desktop does it.
class IShellService {
public:
    virtual ~IShellService() = default;
    // Opens an address in the user's browser (or whatever handles it).
    virtual bool OpenUrl(const QUrl& url) = 0;
    // Starts the program at path, or opens the file there with its handler.
    // False when nothing could be started.
    virtual bool OpenPath(const QString& path) = 0;
};
