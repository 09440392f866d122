#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtGlobal>

// A small PNG that decodes, as a skin's image must.
inline QByteArray PngBytes(int w = 8, int h = 6)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(0xff336699u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The same PNG with an IHDR claiming another size than its pixel data holds.
inline QByteArray WithClaimedPngSize(QByteArray png, quint32 w, quint32 h)
{
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = char((w >> (24 - 8 * i)) & 0xFF);
        png[20 + i] = char((h >> (24 - 8 * i)) & 0xFF);
    }
    return png;
}
