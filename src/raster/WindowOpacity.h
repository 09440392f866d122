#pragma once

#include "raster/Bitmap32Ex.h"

#include <QImage>
#include <QRect>

#include <cstddef>
#include <cstdint>

// Turns straight-alpha pixels into the premultiplied form a per-pixel-alpha
// window shows, scaled by the window's opacity f (0..255; values outside are
// clamped). For each pixel P = (A, R, G, B):
//   A' = top byte of the 32-bit product (P >> 8) × f
//      = floor((A·f·65536 + R·f·256 + G·f) / 16777216)
//   each of R, G, B becomes floor(c × A' / 256)
//   P' = (A', R', G', B')
// Products are truncated, not rounded: f = 255 on opaque white gives
// 0xFEFDFDFD. A pixel of alpha 0 always becomes 0.
//
// The work is done with SSE2 (the x86-64 baseline) four pixels at a time,
// and sixteen at a time with AVX2 where the processor has it, bit-exact with
// the scalar reference below; elsewhere the reference runs.

// The row kernel: n pixels from src to dst (src == dst is allowed; partial
// overlap is not).
void ApplyWindowOpacityRow(const std::uint32_t* src, std::uint32_t* dst, std::size_t n, int f);

// In place over the whole bitmap.
void ApplyWindowOpacity(TBitmap32Ex& bitmap, int f);
// In place over the part of rect inside the bitmap.
void ApplyWindowOpacity(TBitmap32Ex& bitmap, const QRect& rect, int f);
// From the straight src into dst over rect (the same coordinates in both,
// clipped to both); dst's pixels outside rect are untouched. dst may be a
// QImage of any 32-bit format, typically Format_ARGB32_Premultiplied.
void ApplyWindowOpacity(const TBitmap32Ex& src, TBitmap32Ex& dst, const QRect& rect, int f);
void ApplyWindowOpacity(const TBitmap32Ex& src, QImage& dst, const QRect& rect, int f);

// The plain one-pixel-at-a-time formula, for tests and benchmarks.
std::uint32_t WindowOpacityPixel(std::uint32_t p, unsigned f);
void ApplyWindowOpacityReference(const std::uint32_t* src, std::uint32_t* dst, std::size_t n, int f);
