#include "raster/WindowOpacity.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

std::uint32_t WindowOpacityPixel(std::uint32_t p, unsigned f)
{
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
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(v, 32), f);
    const __m128i a = _mm_or_si128(_mm_srli_epi64(even, 24), _mm_slli_epi64(_mm_srli_epi64(odd, 24), 32));
    const __m128i aa = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    const __m128i aLo = _mm_unpacklo_epi32(aa, aa);
    const __m128i aHi = _mm_unpackhi_epi32(aa, aa);
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = _mm_or_si128(_mm_and_si128(_mm_unpacklo_epi8(p, zero), rgbMask), alpha256);
    __m128i hi = _mm_or_si128(_mm_and_si128(_mm_unpackhi_epi8(p, zero), rgbMask), alpha256);
    lo = _mm_srli_epi16(_mm_mullo_epi16(lo, aLo), 8);
    hi = _mm_srli_epi16(_mm_mullo_epi16(hi, aHi), 8);
    return _mm_packus_epi16(lo, hi);
}

} // namespace
#endif

void ApplyWindowOpacityRow(const std::uint32_t* src, std::uint32_t* dst, std::size_t n, int f)
{
    const unsigned ff = unsigned(std::clamp(f, 0, 255));
    if (ff == 0) {
        std::memset(dst, 0, n * sizeof(std::uint32_t));
        return;
    }
    std::size_t i = 0;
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
    if (r == bitmap.BoundsRect()) {
        ApplyWindowOpacity(bitmap, f);
        return;
    }
    for (int y = r.top(); y <= r.bottom(); ++y) {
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
    if (dst.depth() != 32) return;
    const QRect r = rect.intersected(src.BoundsRect()).intersected(dst.rect());
    if (r.isEmpty()) return;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const TColor32* s = src.ScanLine(y) + r.left();
        auto* d = reinterpret_cast<std::uint32_t*>(dst.scanLine(y)) + r.left();
        ApplyWindowOpacityRow(s, d, std::size_t(r.width()), f);
    }
}
