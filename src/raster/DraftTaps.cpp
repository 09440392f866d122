#include "raster/DraftTaps.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

int DraftTapsOneByOne(const TAffine& inv, int y, int left, int right, int w, int h, TDraftTap* taps)
{
    const double cy = y + 0.5;
    int n = 0;
    for (int x = left; x <= right; ++x) {
        const double cx = x + 0.5;
        const double u = inv.M11 * cx + inv.M21 * cy + inv.Dx;
        const double v = inv.M12 * cx + inv.M22 * cy + inv.Dy;
        if (!(u >= 0 && v >= 0 && u < w && v < h)) continue;
        const double su = u - 0.5;
        const double sv = v - 0.5;
        // floor() for the small coordinates a bitmap has, without a libm call.
        int col = int(su);
        if (su < col) --col;
        int row = int(sv);
        if (sv < row) --row;
        taps[n++] = {x, col, row, unsigned((su - col) * 256 + 0.5), unsigned((sv - row) * 256 + 0.5)};
    }
    return n;
}

#if defined(__SSE2__)

int DraftTaps(const TAffine& inv, int y, int left, int right, int w, int h, TDraftTap* taps)
{
    // The same operations in the same order as one by one, on two pixels in
    // the two halves of a register: the same roundings, so the same taps.
    const double cy = y + 0.5;
    const __m128d m11 = _mm_set1_pd(inv.M11), m12 = _mm_set1_pd(inv.M12);
    const __m128d rowU = _mm_set1_pd(inv.M21 * cy), rowV = _mm_set1_pd(inv.M22 * cy);
    const __m128d dx = _mm_set1_pd(inv.Dx), dy = _mm_set1_pd(inv.Dy);
    const __m128d zero = _mm_setzero_pd(), half = _mm_set1_pd(0.5), steps = _mm_set1_pd(256.0);
    const __m128d width = _mm_set1_pd(w), height = _mm_set1_pd(h);
    const __m128d two = _mm_set1_pd(2.0);
    __m128d cx = _mm_set_pd(left + 1.5, left + 0.5);
    int n = 0;
    int x = left;
    for (; x < right; x += 2, cx = _mm_add_pd(cx, two)) {
        const __m128d u = _mm_add_pd(_mm_add_pd(_mm_mul_pd(m11, cx), rowU), dx);
        const __m128d v = _mm_add_pd(_mm_add_pd(_mm_mul_pd(m12, cx), rowV), dy);
        const __m128d inside = _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(u, zero), _mm_cmpge_pd(v, zero)),
                                          _mm_and_pd(_mm_cmplt_pd(u, width), _mm_cmplt_pd(v, height)));
        const int mask = _mm_movemask_pd(inside);
        if (mask == 0) continue;
        const __m128d su = _mm_sub_pd(u, half);
        const __m128d sv = _mm_sub_pd(v, half);
        // Truncated, then one less where that went up (below zero).
        __m128i col = _mm_cvttpd_epi32(su);
        __m128i row = _mm_cvttpd_epi32(sv);
        const __m128d colD = _mm_cvtepi32_pd(col);
        const __m128d rowD = _mm_cvtepi32_pd(row);
        const __m128i colUp = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmplt_pd(su, colD)), _MM_SHUFFLE(3, 3, 2, 0));
        const __m128i rowUp = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmplt_pd(sv, rowD)), _MM_SHUFFLE(3, 3, 2, 0));
        col = _mm_add_epi32(col, colUp);
        row = _mm_add_epi32(row, rowUp);
        const __m128i wx =
            _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(su, _mm_cvtepi32_pd(col)), steps), half));
        const __m128i wy =
            _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(sv, _mm_cvtepi32_pd(row)), steps), half));
        alignas(16) int c[4], r[4], a[4], b[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(c), col);
        _mm_store_si128(reinterpret_cast<__m128i*>(r), row);
        _mm_store_si128(reinterpret_cast<__m128i*>(a), wx);
        _mm_store_si128(reinterpret_cast<__m128i*>(b), wy);
        // Written either way, kept by moving on: no branch on which lie inside.
        taps[n] = {x, c[0], r[0], unsigned(a[0]), unsigned(b[0])};
        n += mask & 1;
        taps[n] = {x + 1, c[1], r[1], unsigned(a[1]), unsigned(b[1])};
        n += mask >> 1;
    }
    if (x == right) n += DraftTapsOneByOne(inv, y, x, x, w, h, taps + n);
    return n;
}

#else

int DraftTaps(const TAffine& inv, int y, int left, int right, int w, int h, TDraftTap* taps)
{
    return DraftTapsOneByOne(inv, y, left, right, w, h, taps);
}

#endif
