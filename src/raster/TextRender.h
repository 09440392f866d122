#pragma once

#include "raster/Bitmap32Ex.h"

#include <QFont>

// The Qt font for a TTextFont: the face (fontconfig substitutes a face that
// is not installed), bold, italic, grey-scale antialiasing, and a pixel size
// chosen so that a positive Height is the font's cell height (ascent +
// descent) and a negative one its em height.
QFont MakeQFont(const TTextFont& font);
