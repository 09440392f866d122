#pragma once

#include "services/ShellService.h"

// Addresses through the desktop's URL handlers, programs through QProcess.
class TQtShellService final : public IShellService {
public:
    bool OpenUrl(const QUrl& url) override;
    bool OpenPath(const QString& path) override;
};
