#pragma once

// PNG files made in the tests with libpng itself, so that every colour type,
// bit depth, transparency chunk and interlacing can be produced exactly.

#include <QByteArray>

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

struct PngDesc {
    int width = 0;
    int height = 0;
    int colourType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    bool interlaced = false;
    // Samples in file order, one value per channel (8- or 16-bit values, or
    // palette indices / low-depth grey values), row-major.
    std::vector<unsigned> samples;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha; // tRNS of a palette image
    bool hasTransparentColour = false; // tRNS of a grey or true-colour image
    png_color_16 transparentColour{};
};

inline int pngChannels(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGBA: return 4;
    default: return 1; // palette
    }
}

namespace detail {
inline void pngWriteToArray(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}
inline void pngFlush(png_structp) { }

inline bool pngWriteRows(png_structp png, png_infop info, const PngDesc& desc, std::vector<png_bytep>& rows)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, png_uint_32(desc.width), png_uint_32(desc.height), desc.bitDepth, desc.colourType,
                 desc.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!desc.palette.empty()) png_set_PLTE(png, info, desc.palette.data(), int(desc.palette.size()));
    if (!desc.paletteAlpha.empty())
        png_set_tRNS(png, info, desc.paletteAlpha.data(), int(desc.paletteAlpha.size()), nullptr);
    if (desc.hasTransparentColour)
        png_set_tRNS(png, info, nullptr, 0, const_cast<png_color_16p>(&desc.transparentColour));
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    return true;
}
} // namespace detail

// Packs the samples into rows at the described bit depth and writes the file.
inline QByteArray MakePng(const PngDesc& desc)
{
    const int channels = pngChannels(desc.colourType);
    const size_t rowBits = size_t(desc.width) * size_t(channels) * size_t(desc.bitDepth);
    const size_t rowBytes = (rowBits + 7) / 8;
    std::vector<std::vector<png_byte>> data(size_t(desc.height), std::vector<png_byte>(rowBytes, 0));
    for (int y = 0; y < desc.height; ++y) {
        for (int i = 0; i < desc.width * channels; ++i) {
            const unsigned v = desc.samples[size_t(y) * size_t(desc.width * channels) + size_t(i)];
            auto& row = data[size_t(y)];
            if (desc.bitDepth == 16) {
                row[2 * size_t(i)] = png_byte(v >> 8);
                row[2 * size_t(i) + 1] = png_byte(v);
            } else if (desc.bitDepth == 8) {
                row[size_t(i)] = png_byte(v);
            } else {
                const size_t bit = size_t(i) * size_t(desc.bitDepth);
                const int shift = 8 - desc.bitDepth - int(bit % 8);
                row[bit / 8] = png_byte(row[bit / 8] | (v << shift));
            }
        }
    }
    std::vector<png_bytep> rows;
    for (auto& r : data)
        rows.push_back(r.data());

    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, detail::pngWriteToArray, detail::pngFlush);
    const bool ok = detail::pngWriteRows(png, info, desc, rows);
    png_destroy_write_struct(&png, &info);
    return ok ? out : QByteArray();
}

// A PNG whose header claims width × height, with valid chunk CRCs, and a tiny
// (wrong) image data stream: the loader must refuse it from the header alone.
inline QByteArray MakePngHeaderOnly(std::uint32_t width, std::uint32_t height)
{
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    auto be32 = [&](std::uint32_t v) {
        out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    };
    auto chunk = [&](const char* type, const QByteArray& body) {
        be32(std::uint32_t(body.size()));
        QByteArray typed = QByteArray(type, 4) + body;
        out.append(typed);
        be32(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))));
    };
    QByteArray ihdr;
    for (std::uint32_t v : {width, height})
        ihdr.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    ihdr.append(char(8)).append(char(6)).append(char(0)).append(char(0)).append(char(0));
    chunk("IHDR", ihdr);
    chunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    chunk("IEND", QByteArray());
    return out;
}
