/*
 * Decodes JPEG bytes with libjpeg into an RGB32 QImage and turns every failure into a null image
 * plus an optional reason. LoadJpegFile bounds the file size, then hands its bytes to LoadJpeg,
 * which bounds them again and calls Decode. Decode points libjpeg's error exit at a longjmp to its
 * own setjmp, so library errors share one cleanup that reports libjpeg's formatted message.
 */
#include "raster/JpegLoader.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace {

struct TJpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Formats libjpeg's message into the buffer before jumping, because Decode reads it only after
// setjmp returns.
extern "C" void JpegErrorExit(j_common_ptr info)
{
    auto* err = reinterpret_cast<TJpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings and trace messages are dropped; only fatal errors end decoding.
extern "C" void JpegSilentMessage(j_common_ptr, int) { }

void SetError(QString* error, const QString& text)
{
    if (error) *error = text;
}

// Kept apart from LoadJpeg so that no object with a destructor lives across
// the setjmp: libjpeg errors longjmp back here.
bool Decode(const QByteArray& data, QImage& out, TJpegError& err, QString& reason)
{
    jpeg_decompress_struct info{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegErrorExit;
    err.mgr.emit_message = JpegSilentMessage;
    err.message[0] = '\0';

    // Returns nonzero only when JpegErrorExit jumps back; the decompressor is destroyed here so
    // its memory is released.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        reason = QString::fromLocal8Bit(err.message);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    // Checked right after the header, before jpeg_start_decompress allocates anything for the
    // picture.
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > unsigned(kMaxJpegSide)
        || info.image_height > unsigned(kMaxJpegSide)) {
        jpeg_destroy_decompress(&info);
        reason = QStringLiteral("picture size out of range");
        return false;
    }
    // Asks for RGB output; any layout that does not come out as three components is refused next.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        reason = QStringLiteral("unsupported colour layout");
        return false;
    }
    // Format_RGB888 rows hold R, G, B byte triples, the same layout as JCS_RGB scanlines.
    out = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    if (out.isNull()) {
        jpeg_destroy_decompress(&info);
        reason = QStringLiteral("out of memory");
        return false;
    }
    // Each scanline is decoded straight into the image's own row, one row per call.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

QImage LoadJpeg(const QByteArray& data, QString* error)
{
    if (data.size() < 4) {
        SetError(error, QStringLiteral("not a JPEG file"));
        return {};
    }
    if (data.size() > kMaxJpegFileBytes) {
        SetError(error, QStringLiteral("file too large"));
        return {};
    }
    QImage image;
    TJpegError err{};
    QString reason;
    // Catches exceptions thrown by the image work, such as allocation failures, so the function
    // never throws.
    try {
        if (!Decode(data, image, err, reason)) {
            SetError(error, reason.isEmpty() ? QStringLiteral("not a JPEG file") : reason);
            return {};
        }
        return image.convertToFormat(QImage::Format_RGB32);
    } catch (...) {
        SetError(error, QStringLiteral("out of memory"));
        return {};
    }
}

QImage LoadJpegFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(error, QStringLiteral("cannot open %1").arg(path));
        return {};
    }
    // Checked before readAll, so an oversized file is never read into memory.
    if (file.size() > kMaxJpegFileBytes) {
        SetError(error, QStringLiteral("file too large"));
        return {};
    }
    return LoadJpeg(file.readAll(), error);
}
