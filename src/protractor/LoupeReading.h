#pragma once

#include <QRect>
#include <QRegion>

// What of the desktop beneath the protractor the loupe reads at a step of a
// motion. Reading all of the desktop at the start of each motion made the
// first picture wait (a tenth of a second at 3840x2160); the loupe reads
// only what lies beneath the protractor and a margin around it, and, as the
// protractor moves, the margin ahead of it while the protractor is still
// away from there: only the start of a motion (or a jump farther than the
// margin) needs the protractor to step aside.
inline constexpr int kLoupeReadMargin = 192;

struct TLoupeReading {
    // Read with the protractor stepped aside for what of it lies under the
    // window (empty: nothing).
    QRect Beneath;
    // Read as the screen shows it: none of it lies under the window.
    QRegion Around;
};

// known: what has been read so far in this motion; need: the pixels the
// loupe shows now; window: where the window shows pixels of its own (the
// protractor with the loupe); all clipped to desktop.
TLoupeReading PlanLoupeReading(const QRegion& known, const QRect& need, const QRect& window, const QRect& desktop);
