#pragma once

#include <QRect>
#include <QRegion>

#include <vector>

// A surface drawn at an integer buffer scale has `scale` × `scale` buffer
// pixels per surface unit. These convert between the two.

// The buffer pixels that cover `surfaceArea`.
QRegion ToBufferPixels(const QRegion& surfaceArea, int scale);

// The surface units that hold `bufferRects`, each grown outward to whole
// units, so that no pixel of them is left out (an input region that missed
// the rim of a scaled disc would let clicks on it through).
std::vector<QRect> ToSurfaceUnits(const std::vector<QRect>& bufferRects, int scale);
