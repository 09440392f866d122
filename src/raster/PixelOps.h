#pragma once

#include "raster/Bitmap32Ex.h"

#include <QRect>

#include <cstdint>

// Pixel operations on skin images. All work in place in one pass and keep
// straight alpha.

// A Windows colour value 0x00BBGGRR as an opaque pixel 0xFFRRGGBB. A value
// with its top bit set names a Windows system colour by the index in its low
// byte; it is looked up in the classic default system colours first (an
// unknown index gives black).
TColor32 WinColorToColor32(std::uint32_t winColor);

// Colour keying (BMP skins): every pixel whose red, green and blue equal those
// of key becomes the red, green and blue of bleed with alpha 0. Alpha is not
// compared.
void KeyColour(TBitmap32Ex& bitmap, TColor32 key, TColor32 bleed);

// Undoes colours composed over black: every pixel becomes opaque, and a pixel
// of alpha a > 0 gets each colour channel c replaced by round(c × 255 / a)
// (halves to even, capped at 255). Pixels of alpha 0 keep their colour.
// Paired with the PNG loader (PngLoader.h), which delivers colours composed
// over black: Unpremultiply followed by CopyAlpha from an untouched load
// gives the file's straight colours and alpha.
void Unpremultiply(TBitmap32Ex& bitmap);

// Sets every pixel's alpha to the alpha of the pixel at the same place in
// from (the parts of bitmap outside from are left as they are).
void CopyAlpha(const TBitmap32Ex& from, TBitmap32Ex& bitmap);

// Cuts the piece rect (left, top, width = right − left, height = bottom − top;
// a negative width or height counts as 0) out of source into dest: dest is
// sized to the piece, filled with bleed's red, green and blue at alpha 0 (bleed
// is a pixel value, not converted), the source pixels of rect copied over it
// unchanged (the parts of rect outside source stay as filled), then
// BleedTransparent(dest).
// A piece wider or higher than MaxPieceDimension, or of more than
// MaxPiecePixels pixels, is left empty: no image can fill it.
constexpr int MaxPieceDimension = 16384;
constexpr qint64 MaxPiecePixels = qint64(16) * 1024 * 1024;
void ExtractPiece(const QRect& rect, const TBitmap32Ex& source, TBitmap32Ex& dest, TColor32 bleed);

// Gives each fully transparent pixel near visible ones the rounded (halves to
// even) average colour of up to 21 visible pixels found on the nearest square
// ring around it that has any (radius 1 to 6, and below W/2 − 1 and H/2 − 1),
// keeping alpha 0, so that resampling at the edges of a turned piece blends
// towards the piece's own colours. Rings are visited corners first, then the
// axis points, then outward from the axes; bitmaps narrower or lower than 6
// pixels are left alone.
void BleedTransparent(TBitmap32Ex& bitmap);
