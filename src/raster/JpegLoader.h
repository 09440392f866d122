#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Decodes a baseline or progressive JPEG with libjpeg into a QImage
// (Format_RGB32). Never throws: any failure gives a null image and, when
// asked, a reason. Pictures wider or taller than kMaxJpegSide pixels, or
// files larger than kMaxJpegFileBytes, are refused before any decoding.
inline constexpr int kMaxJpegSide = 8192;
inline constexpr qint64 kMaxJpegFileBytes = 32 * 1024 * 1024;

QImage LoadJpeg(const QByteArray& data, QString* error = nullptr);
QImage LoadJpegFile(const QString& path, QString* error = nullptr);
