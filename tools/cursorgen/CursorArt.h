#pragma once

#include "AniWriter.h"

#include <QString>

#include <vector>

// The sixteen cursors of the protractor, drawn from our own outlines: a hand
// over things that can be dragged, a closed hand while dragging, an arrow over
// controls, and small badges telling what a modifier key will do.
inline constexpr int kCursorSide = 32;

struct TCursorArt {
    QString fileName; // "hand.ani", relative to img/
    std::vector<TAniFrameOut> frames; // one, or a short loop
    int jiffies = 0; // per frame, 1/60 s
};

// In the order of the cursor ids 1..16.
std::vector<TCursorArt> MakeCursors();

// For looking at them: every cursor in a row, actual size and enlarged, on a
// light and on a dark ground, each frame of the animated ones, hotspot marked.
QImage MakeContactSheet(const std::vector<TCursorArt>& cursors);
