#pragma once

#include "services/KelvaroRegistry.h"

#include <QString>

class QSettings;

// The store on QSettings.
class TQtKelvaroRegistry final : public IKelvaroRegistry {
public:
    TWebLinkValues WebLinkValues() const override;
    QString MagnifierPath() const override;
};

namespace kelvaro {

TWebLinkValues ReadWebLinkValues(const QSettings& programKey);
QString ReadMagnifierPath(const QSettings& magnifierKey);

// Records where the program is installed ("InstalPath" = programPath).
// Returns whether it reached the store; a failure is for the caller to
// ignore, start-up goes on either way.
bool WriteInstallPath(QSettings& programKey, const QString& programPath);
// The same on QSettings("Kelvaro", "Gyrolan").
bool RecordInstallPath(const QString& programPath);

} // namespace kelvaro
