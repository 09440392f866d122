#pragma once

#include "raster/Bitmap32Ex.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

// PNG images into 32-bit bitmaps, decoded with libpng (every colour type and
// bit depth, 16-bit channels scaled to 8 with rounding, interlaced images).
//
// What the bitmap receives (the classic loader of the program, which the
// renderer undoes with Unpremultiply and CopyAlpha, see PixelOps.h):
//  1. the image's colours composed over black with the image's alpha (a
//     pixel of alpha a carries round(c × a / 255));
//  2. alpha 255 everywhere;
//  3. an image with a single transparent colour (a tRNS chunk of a grey or
//     true-colour image): the pixels of exactly that colour (compared at the
//     file's own bit depth) get alpha 0 and keep that colour, so the key
//     colour's pixels are transparent whatever colour it is;
//  4. an image with an alpha channel (grey + alpha, true colour + alpha):
//     each pixel's alpha copied from the image.
// A palette image's transparency (its tRNS chunk) is not taken over: those
// pixels are composed over black like any other and stay opaque.
//
// The loaders never throw. A missing, truncated, corrupt or hostile file
// gives false, with the bitmap left as far as it got. Images wider or higher
// than PngMaxDimension pixels, or of more than PngMaxPixels pixels, are
// refused before any pixel memory is taken.
constexpr int PngMaxDimension = 16384;
constexpr qint64 PngMaxPixels = qint64(64) * 1024 * 1024; // 256 MiB of 32-bit pixels

bool LoadPngIntoBitmap32(TBitmap32Ex& bitmap, QIODevice& stream);
bool LoadPngIntoBitmap32(TBitmap32Ex& bitmap, const QByteArray& bytes);
bool LoadPngFileIntoBitmap32(TBitmap32Ex& bitmap, const QString& path);

// A Windows bitmap (BMP) file as a plain opaque picture: every pixel gets
// alpha 255, whatever the file holds (BMP skins are made transparent with
// KeyColour). Decoded by Qt's BMP reader whatever the file's name says, with
// the same size limits as PNG images. False on any failure; never throws.
bool LoadBmpFileIntoBitmap32(TBitmap32Ex& bitmap, const QString& path);
