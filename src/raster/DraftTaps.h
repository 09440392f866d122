#pragma once

#include "raster/RotLayer.h"

#include <algorithm>
#include <cstdint>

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
// returns how many were kept (at most right − left + 1). Drawing and hit
// tests agree with it; the rows of MergeDraftRow are held to it.
int DraftTapsOneByOne(const TAffine& inv, int y, int left, int right, int w, int h, TDraftTap* taps);

// Bilinear sample about a tap (its four pixels, edges clamped), each
// straight channel interpolated on its own: the resampler one pixel at a
// time, which the rows of MergeDraftRow (DraftRow.h) are held to.
inline TColor32 SampleDraft(const TColor32* bits, int w, int h, const TDraftTap& tap)
{
    const int iu = tap.Col, iv = tap.Row;
    const unsigned wx = tap.Wx, wy = tap.Wy;
    TColor32 p00, p10, p01, p11;
    if (unsigned(iu) < unsigned(w - 1) && unsigned(iv) < unsigned(h - 1)) {
        // All four inside, as for all but the edge pixels.
        const TColor32* row0 = bits + std::size_t(iv) * std::size_t(w) + std::size_t(iu);
        p00 = row0[0], p10 = row0[1];
        p01 = row0[w], p11 = row0[w + 1];
    } else {
        const int x0 = std::clamp(iu, 0, w - 1);
        const int y0 = std::clamp(iv, 0, h - 1);
        const int x1 = std::clamp(iu + 1, 0, w - 1);
        const int y1 = std::clamp(iv + 1, 0, h - 1);
        const TColor32* row0 = bits + std::size_t(y0) * std::size_t(w);
        const TColor32* row1 = bits + std::size_t(y1) * std::size_t(w);
        p00 = row0[x0], p10 = row0[x1];
        p01 = row1[x0], p11 = row1[x1];
    }
    if (p00 == p10 && p00 == p01 && p00 == p11) return p00;
    // Nothing drawn around: nothing to blend (the caller skips alpha 0).
    if (((p00 | p10 | p01 | p11) >> 24) == 0) return 0;
    const std::uint64_t w00 = (256 - wx) * (256 - wy), w10 = wx * (256 - wy);
    const std::uint64_t w01 = (256 - wx) * wy, w11 = wx * wy;
    // Two channels a multiplication, each in its own 32 bits: a channel's
    // weighted sum stays below 2^24, since the weights add up to 2^16.
    const auto spread = [](TColor32 p, int shift) {
        return std::uint64_t((p >> shift) & 0xFFu) | (std::uint64_t((p >> (shift + 16)) & 0xFFu) << 32);
    };
    const auto blend = [&](int shift) {
        const std::uint64_t c = spread(p00, shift) * w00 + spread(p10, shift) * w10 + spread(p01, shift) * w01
            + spread(p11, shift) * w11 + ((std::uint64_t(32768) << 32) | 32768u);
        return TColor32(((c >> 16) & 0xFFu) | (((c >> 48) & 0xFFu) << 16)) << shift;
    };
    return blend(0) | blend(8);
}
