#pragma once

#include <QString>

#include <optional>

// The values other installations leave for the program under the maker's
// name: QSettings("Kelvaro", "Gyrolan") for the program itself and
// QSettings("Kelvaro", "Magnifier") for the separate magnifier. The program
// writes only "InstalPath" of its own key; "Version", "appid" and "aid" come
// from an installer and are only read.

// What the web links are built from. A value the store does not hold is
// empty (Version: no value at all).
struct TWebLinkValues {
    std::optional<QString> Version;
    QString AppId;
    QString Aid;
};

// The store a process uses; tests give their own.
class IKelvaroRegistry {
public:
    virtual ~IKelvaroRegistry() = default;
    virtual TWebLinkValues WebLinkValues() const = 0;
    // The magnifier program's path; empty when it is not installed.
    virtual QString MagnifierPath() const = 0;
};
