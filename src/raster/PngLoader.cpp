#include "raster/PngLoader.h"

#include "raster/BmpHeader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <png.h>

#include <csetjmp>
#include <new>

namespace {

// Everything the decoder changes lives here, outside the frame that calls
// setjmp, so nothing needs to be volatile and nothing with a destructor is
// jumped over: only libpng's C frames and readFromDevice (which owns nothing)
// lie between setjmp and a longjmp.
struct DecodeState {
    QIODevice* device = nullptr;
    TBitmap32Ex* bitmap = nullptr;
    png_bytep* rows = nullptr; // owned by the caller of decode()
    int width = 0;
    int height = 0;
    bool alphaChannel = false; // grey + alpha or true colour + alpha
    bool singleTransparentColour = false;
};

void readFromDevice(png_structp png, png_bytep data, size_t length)
{
    auto* state = static_cast<DecodeState*>(png_get_io_ptr(png));
    size_t done = 0;
    while (done < length) {
        const qint64 got = state->device->read(reinterpret_cast<char*>(data) + done, qint64(length - done));
        if (got <= 0) png_error(png, "unexpected end of data");
        done += size_t(got);
    }
}

[[noreturn]] void onError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) { }

// Reads the header and chooses the transformations to 8-bit RGBA; returns
// false on a refused image. Runs under decode()'s setjmp.
bool setUp(png_structp png, png_infop info, DecodeState* st)
{
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (w == 0 || h == 0 || w > png_uint_32(PngMaxDimension) || h > png_uint_32(PngMaxDimension)
        || qint64(w) * qint64(h) > PngMaxPixels)
        return false;
    st->width = int(w);
    st->height = int(h);

    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    st->alphaChannel = (colourType & PNG_COLOR_MASK_ALPHA) != 0;
    st->singleTransparentColour = hasTrns && colourType != PNG_COLOR_TYPE_PALETTE && !st->alphaChannel;

    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png); // a tRNS chunk becomes an alpha channel here
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0 && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (st->singleTransparentColour) png_set_tRNS_to_alpha(png); // alpha 0 exactly where the file's colour matches
    if (bitDepth == 16) {
#ifdef PNG_READ_SCALE_16_TO_8_SUPPORTED
        png_set_scale_16(png);
#else
        png_set_strip_16(png);
#endif
    }
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if (!st->alphaChannel && !hasTrns) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
    png_read_update_info(png, info);

    return png_get_rowbytes(png, info) == size_t(w) * 4 && png_get_bit_depth(png, info) == 8
        && png_get_channels(png, info) == 4;
}

// Sizes the bitmap and points the row table at its lines (as RGBA bytes).
bool allocateRows(DecodeState* st)
{
    if (!st->bitmap->SetSize(st->width, st->height) || st->bitmap->Empty()) return false;
    st->rows = new (std::nothrow) png_bytep[size_t(st->height)];
    if (!st->rows) return false;
    for (int y = 0; y < st->height; ++y)
        st->rows[y] = reinterpret_cast<png_bytep>(st->bitmap->ScanLine(y));
    return true;
}

bool decode(png_structp png, png_infop info, DecodeState* st)
{
    if (setjmp(png_jmpbuf(png))) return false;
    if (!setUp(png, info, st) || !allocateRows(st)) return false;
    png_read_image(png, st->rows);
    png_read_end(png, nullptr);
    return true;
}

// Turns the decoded RGBA bytes into the bitmap's pixels (see the header).
void finish(const DecodeState& st)
{
    for (int y = 0; y < st.height; ++y) {
        TColor32* line = st.bitmap->ScanLine(y);
        const auto* bytes = reinterpret_cast<const unsigned char*>(line);
        for (int x = 0; x < st.width; ++x) {
            const unsigned r = bytes[4 * x], g = bytes[4 * x + 1], b = bytes[4 * x + 2], a = bytes[4 * x + 3];
            TColor32 pixel;
            if (st.singleTransparentColour) {
                pixel = Color32(r, g, b, a == 0 ? 0 : 255);
            } else {
                // Composed over black (exact rounding: c·a/255 is never a half).
                const TColor32 composed = Color32((r * a + 127) / 255, (g * a + 127) / 255, (b * a + 127) / 255, 255);
                pixel = st.alphaChannel ? (composed & 0x00FFFFFFu) | (TColor32(a) << 24) : composed;
            }
            line[x] = pixel;
        }
    }
}

} // namespace

bool LoadPngIntoBitmap32(TBitmap32Ex& bitmap, QIODevice& stream)
{
    if (!stream.isReadable()) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    png_set_user_limits(png, png_uint_32(PngMaxDimension), png_uint_32(PngMaxDimension));
    png_set_chunk_malloc_max(png, 8u * 1024 * 1024);
    // Only the pixels matter here. Every other chunk is passed over unread,
    // in small steps, so that a chunk claiming gigabytes (or a compressed
    // text or colour profile that inflates to them) costs nothing: memory
    // stays bounded by the image's own size. IHDR, PLTE, tRNS, IDAT and IEND
    // are always read.
    static constexpr png_byte ignoredChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                                "sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, ignoredChunks, int(sizeof ignoredChunks / 5));

    DecodeState state;
    state.device = &stream;
    state.bitmap = &bitmap;
    png_set_read_fn(png, &state, readFromDevice);

    const bool ok = decode(png, info, &state);
    png_destroy_read_struct(&png, &info, nullptr);
    delete[] state.rows;
    if (ok) finish(state);
    return ok;
}

bool LoadPngIntoBitmap32(TBitmap32Ex& bitmap, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return false;
    return LoadPngIntoBitmap32(bitmap, buffer);
}

bool LoadPngFileIntoBitmap32(TBitmap32Ex& bitmap, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    return LoadPngIntoBitmap32(bitmap, file);
}

bool LoadBmpFileIntoBitmap32(TBitmap32Ex& bitmap, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // The largest picture allowed, four bytes a pixel, and room for a palette.
    constexpr qint64 MaxFileBytes = PngMaxPixels * 4 + 64 * 1024;
    if (file.isSequential() || file.size() > MaxFileBytes) return false;
    const auto header = ReadBmpHeader(file.peek(64));
    if (!header) return false;
    const QSize size = header->Size;
    if (size.width() > PngMaxDimension || size.height() > PngMaxDimension
        || qint64(size.width()) * size.height() > PngMaxPixels)
        return false;
    // Qt's reader takes only bottom-up rows; a top-down file is read as one
    // and turned the right way up afterwards.
    QByteArray bytes = AsBottomUp(file.readAll(), *header);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QByteArrayLiteral("bmp"));
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    if (!reader.canRead() || reader.size() != size) return false;
    QImage image = reader.read();
    if (image.isNull()) return false;
    if (header->TopDown) image = std::move(image).mirrored(false, true);
    TBitmap32Ex loaded = TBitmap32Ex::FromImage(image);
    if (loaded.Empty()) return false;
    TColor32* p = loaded.Bits();
    for (std::size_t i = 0, n = loaded.PixelCount(); i < n; ++i)
        p[i] |= 0xFF000000u;
    bitmap = std::move(loaded);
    return true;
}
