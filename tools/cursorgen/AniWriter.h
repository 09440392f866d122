#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>

#include <vector>

// Writes animated cursor files as the reader in src/platform expects them:
// RIFF "ACON", an "anih" header, and one .cur per frame holding a 32-bit
// BGRA bitmap with its AND mask, so older readers that ignore alpha still get
// the right shape.
struct TAniFrameOut {
    QImage image; // ARGB32, straight alpha
    QPoint hotspot;
};

// All frames show for jiffies/60 s each, in order, round and round.
QByteArray WriteAni(const std::vector<TAniFrameOut>& frames, int jiffies);
