/*
 * Maps each pixel centre of a window row back through inv, and for centres landing on the bitmap
 * records the tap's top-left pixel and its fractions in 256ths.
 */
#include "raster/DraftTaps.h"

int DraftTapsOneByOne(const TAffine& inv, int y, int left, int right, int w, int h, TDraftTap* taps)
{
    const double cy = y + 0.5;
    int n = 0;
    for (int x = left; x <= right; ++x) {
        const double cx = x + 0.5;
        const double u = inv.M11 * cx + inv.M21 * cy + inv.Dx;
        const double v = inv.M12 * cx + inv.M22 * cy + inv.Dy;
        if (!(u >= 0 && v >= 0 && u < w && v < h)) continue;
        const double su = u - 0.5;
        const double sv = v - 0.5;
        // floor() for the small coordinates a bitmap has, without a libm call.
        int col = int(su);
        // int() truncates toward zero, so su = −0.4 gives 0; this step lowers it to −1, and Wx
        // becomes round(0.6 · 256) = 154.
        if (su < col) --col;
        int row = int(sv);
        if (sv < row) --row;
        taps[n++] = {x, col, row, unsigned((su - col) * 256 + 0.5), unsigned((sv - row) * 256 + 0.5)};
    }
    return n;
}
