/*
 * Plans each step's desktop reading from what is known, the pixels needed and the window's
 * rectangle, everything clipped to the desktop.
 */
#include "protractor/LoupeReading.h"

namespace {

QRect Grown(const QRect& rect, int by)
{
    return rect.adjusted(-by, -by, by, by);
}

bool Holds(const QRegion& known, const QRect& rect)
{
    return rect.isEmpty() || (QRegion(rect) - known).isEmpty();
}

} // namespace

TLoupeReading PlanLoupeReading(const QRegion& known, const QRect& need, const QRect& window, const QRect& desktop)
{
    TLoupeReading reading;
    const QRect wanted = need & desktop;
    if (!Holds(known, wanted)) {
        // Unknown needed pixels force a read with the protractor stepped aside, covering the
        // window too.
        reading.Beneath = Grown(wanted | window, kLoupeReadMargin) & desktop;
        return reading;
    }
    // Half the margin left ahead of the window: time to read the next.
    if (!Holds(known, Grown(window, kLoupeReadMargin / 2) & desktop))
        reading.Around = (QRegion(Grown(window, kLoupeReadMargin) & desktop) - known) - window;
    return reading;
}
