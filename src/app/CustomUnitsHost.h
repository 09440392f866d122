#pragma once

#include <QString>

// What the custom units dialog asks of the window that opened it.
class ICustomUnitsHost {
public:
    virtual ~ICustomUnitsHost() = default;
    // After a confirmed change has been saved: the units menu is rebuilt
    // from the catalogue and the measurement redrawn in the chosen unit.
    virtual void UnitsChanged() = 0;
    // The maker's link page for an action ("helpCalibrate").
    virtual void OpenWebLink(const QString& action) = 0;
};
