/*
 * Premultiplies straight-alpha 32-bit pixels while scaling their alpha by a window opacity, using
 * a scalar formula, an SSE2 kernel and an AVX2 kernel that give the same bits. Every bitmap
 * overload ends in ApplyWindowOpacityRow. It clamps f and zero-fills for f = 0. It then lets AVX2
 * take blocks of sixteen when g_hasAvx2 is set, SSE2 takes blocks of eight and then four, and the
 * scalar formula finishes the rest. The overloads clip the rectangle and call the row function
 * once per scan line, or once over the whole bitmap.
 */
#include "raster/WindowOpacity.h"

#include "raster/ProcessorFeatures.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The AVX2 functions carry a per-function target attribute, so the rest of the file is not built
// for AVX2, and the choice to use them is made at run time.
#define GYROLAN_OPACITY_AVX2 1
#include <immintrin.h>
#else
#define GYROLAN_OPACITY_AVX2 0
#endif

std::uint32_t WindowOpacityPixel(std::uint32_t p, unsigned f)
{
    // f ≤ 255 and p >> 8 < 2^24 keep the product within 32 bits. Example: p = 0x80FF0000 and f =
    // 255 give a = 128 and r = 255 × 128 >> 8 = 127, so the result is 0x807F0000.
    const std::uint32_t a = ((p >> 8) * f) >> 24;
    const std::uint32_t r = (((p >> 16) & 0xFFu) * a) >> 8;
    const std::uint32_t g = (((p >> 8) & 0xFFu) * a) >> 8;
    const std::uint32_t b = ((p & 0xFFu) * a) >> 8;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

void ApplyWindowOpacityReference(const std::uint32_t* src, std::uint32_t* dst, std::size_t n, int f)
{
    const unsigned ff = unsigned(std::clamp(f, 0, 255));
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = WindowOpacityPixel(src[i], ff);
}

#if defined(__SSE2__)
namespace {

// Four pixels. A' comes from two 32×32→64-bit multiplies (pmuludq, lanes 0
// and 2, then 1 and 3): (P >> 8) × f is below 2^32, so A' is bits 24..31 of
// each product. The colours are then multiplied as 16-bit words, the alpha
// word set to 256 so that it comes out as A' itself.
inline __m128i opacity4(__m128i p, __m128i f, __m128i rgbMask, __m128i alpha256)
{
    const __m128i v = _mm_srli_epi32(p, 8);
    const __m128i even = _mm_mul_epu32(v, f);
    // Shifting each 64-bit lane down by 32 moves pixels 1 and 3 into the low halves that pmuludq
    // reads.
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(v, 32), f);
    // Each product is below 2^32, so >> 24 leaves at most 255 in its lane. The odd results are
    // moved up into lanes 1 and 3.
    const __m128i a = _mm_or_si128(_mm_srli_epi64(even, 24), _mm_slli_epi64(_mm_srli_epi64(odd, 24), 32));
    // A' goes into both 16-bit words of its lane. Unpacking lanes with themselves then gives four
    // words of A' per pixel, in the same order as the unpacked bytes of p.
    const __m128i aa = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    const __m128i aLo = _mm_unpacklo_epi32(aa, aa);
    const __m128i aHi = _mm_unpackhi_epi32(aa, aa);
    const __m128i zero = _mm_setzero_si128();
    // The mask clears each pixel's alpha word and alpha256 puts 256 there, so 256 × A' >> 8 comes
    // out as A'. Every 16-bit product is at most 65280, so none wraps.
    __m128i lo = _mm_or_si128(_mm_and_si128(_mm_unpacklo_epi8(p, zero), rgbMask), alpha256);
    __m128i hi = _mm_or_si128(_mm_and_si128(_mm_unpackhi_epi8(p, zero), rgbMask), alpha256);
    lo = _mm_srli_epi16(_mm_mullo_epi16(lo, aLo), 8);
    hi = _mm_srli_epi16(_mm_mullo_epi16(hi, aHi), 8);
    // Every word is at most 255 after the shift, so the saturating pack never alters a value.
    return _mm_packus_epi16(lo, hi);
}

} // namespace
#endif

#if GYROLAN_OPACITY_AVX2
namespace {

// opacity4 on eight pixels: every step keeps to its pixel's half of the
// register, so the halves come out as two runs of four.
__attribute__((target("avx2"))) inline __m256i opacity8(__m256i p, __m256i f, __m256i rgbMask, __m256i alpha256)
{
    const __m256i v = _mm256_srli_epi32(p, 8);
    const __m256i even = _mm256_mul_epu32(v, f);
    const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(v, 32), f);
    const __m256i a =
        _mm256_or_si256(_mm256_srli_epi64(even, 24), _mm256_slli_epi64(_mm256_srli_epi64(odd, 24), 32));
    const __m256i aa = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
    const __m256i aLo = _mm256_unpacklo_epi32(aa, aa);
    const __m256i aHi = _mm256_unpackhi_epi32(aa, aa);
    const __m256i zero = _mm256_setzero_si256();
    __m256i lo = _mm256_or_si256(_mm256_and_si256(_mm256_unpacklo_epi8(p, zero), rgbMask), alpha256);
    __m256i hi = _mm256_or_si256(_mm256_and_si256(_mm256_unpackhi_epi8(p, zero), rgbMask), alpha256);
    lo = _mm256_srli_epi16(_mm256_mullo_epi16(lo, aLo), 8);
    hi = _mm256_srli_epi16(_mm256_mullo_epi16(hi, aHi), 8);
    return _mm256_packus_epi16(lo, hi);
}

// The run's first multiple of sixteen pixels; returns how many.
__attribute__((target("avx2"))) std::size_t opacityRowAvx2(const std::uint32_t* src, std::uint32_t* dst,
                                                            std::size_t n, unsigned f)
{
    const __m256i fv = _mm256_set1_epi32(int(f));
    // set_epi16 lists words from high to low: -1 on the B, G and R words and 0 on each alpha word,
    // for the four pixels the byte unpacks give.
    const __m256i rgbMask = _mm256_set_epi16(0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1, 0, -1, -1, -1);
    const __m256i alpha256 = _mm256_set_epi16(256, 0, 0, 0, 256, 0, 0, 0, 256, 0, 0, 0, 256, 0, 0, 0);
    std::size_t i = 0;
    // Each pass loads two groups of eight pixels. The returned i tells the caller where its SSE2
    // and scalar loops start.
    for (; i + 16 <= n; i += 16) {
        const __m256i p0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), opacity8(p0, fv, rgbMask, alpha256));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 8), opacity8(p1, fv, rgbMask, alpha256));
    }
    return i;
}

// Decided once, when the file's statics are initialised.
const bool g_hasAvx2 = UseAvx2();

} // namespace
#endif

void ApplyWindowOpacityRow(const std::uint32_t* src, std::uint32_t* dst, std::size_t n, int f)
{
    const unsigned ff = unsigned(std::clamp(f, 0, 255));
    // f = 0 makes every A' and so every pixel 0, and memset gives the same result without reading
    // src.
    if (ff == 0) {
        std::memset(dst, 0, n * sizeof(std::uint32_t));
        return;
    }
    std::size_t i = 0;
#if GYROLAN_OPACITY_AVX2
    // Example with AVX2 and n = 21: AVX2 covers 0..15, the eight-pixel loop does nothing, the
    // four-pixel loop covers 16..19, and the scalar loop covers 20.
    if (g_hasAvx2) i = opacityRowAvx2(src, dst, n, ff);
#endif
#if defined(__SSE2__)
    const __m128i fv = _mm_set1_epi32(int(ff));
    // Words of two pixels, low to high: B G R A B G R A.
    const __m128i rgbMask = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i alpha256 = _mm_set_epi16(256, 0, 0, 0, 256, 0, 0, 0);
    for (; i + 8 <= n; i += 8) {
        const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), opacity4(p0, fv, rgbMask, alpha256));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), opacity4(p1, fv, rgbMask, alpha256));
    }
    for (; i + 4 <= n; i += 4) {
        const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), opacity4(p0, fv, rgbMask, alpha256));
    }
#endif
    // Without SSE2 this loop covers all n pixels.
    for (; i < n; ++i)
        dst[i] = WindowOpacityPixel(src[i], ff);
}

void ApplyWindowOpacity(TBitmap32Ex& bitmap, int f)
{
    if (bitmap.Empty()) return;
    // Rows are contiguous: one run over the whole bitmap.
    TColor32* p = bitmap.Bits();
    ApplyWindowOpacityRow(p, p, bitmap.PixelCount(), f);
}

void ApplyWindowOpacity(TBitmap32Ex& bitmap, const QRect& rect, int f)
{
    const QRect r = rect.intersected(bitmap.BoundsRect());
    if (r.isEmpty()) return;
    // A rectangle that covers the whole bitmap takes the single contiguous run.
    if (r == bitmap.BoundsRect()) {
        ApplyWindowOpacity(bitmap, f);
        return;
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
        // A clipped rectangle's rows are not adjacent in memory, so each is done as its own run.
        TColor32* line = bitmap.ScanLine(y) + r.left();
        ApplyWindowOpacityRow(line, line, std::size_t(r.width()), f);
    }
}

void ApplyWindowOpacity(const TBitmap32Ex& src, TBitmap32Ex& dst, const QRect& rect, int f)
{
    ApplyWindowOpacity(src, dst.Image(), rect, f);
}

void ApplyWindowOpacity(const TBitmap32Ex& src, QImage& dst, const QRect& rect, int f)
{
    // The kernel reads and writes four bytes per pixel, so a dst of any other depth is left
    // untouched.
    if (dst.depth() != 32) return;
    const QRect r = rect.intersected(src.BoundsRect()).intersected(dst.rect());
    if (r.isEmpty()) return;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const TColor32* s = src.ScanLine(y) + r.left();
        // dst may have its own row stride, so its row pointer comes from its own scanLine.
        auto* d = reinterpret_cast<std::uint32_t*>(dst.scanLine(y)) + r.left();
        ApplyWindowOpacityRow(s, d, std::size_t(r.width()), f);
    }
}
