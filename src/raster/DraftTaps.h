#pragma once

#include "raster/RotLayer.h"

// Where the bilinear resampler reads for the pixels of a run of one window
// row of a turned layer: the pixel centre (x + ½, y + ½) mapped back through
// `inv` to bitmap point (u, v), kept only when it lies inside the w × h
// bitmap, with the top-left of the four bitmap pixels about it and the
// point's place between them in 256ths (0..256).
struct TDraftTap {
    int X; // the window pixel's column
    int Col, Row; // floor(u − ½), floor(v − ½): −1 .. w − 1, −1 .. h − 1
    unsigned Wx, Wy; // round((u − ½ − Col) · 256), and for v
};

// Taps for the pixels left..right of row y that lie on the bitmap, in order;
// returns how many were kept (at most right − left + 1; `taps` holds one
// more, which may be written and not kept). Two pixels at a
// time where the processor allows, with results equal to the bit to
// DraftTapsOneByOne's, which drawing and hit tests agree with.
int DraftTaps(const TAffine& inv, int y, int left, int right, int w, int h, TDraftTap* taps);
int DraftTapsOneByOne(const TAffine& inv, int y, int left, int right, int w, int h, TDraftTap* taps);
