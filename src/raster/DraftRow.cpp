#include "raster/DraftRow.h"

#include "raster/DraftTaps.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GYROLAN_DRAFT_AVX2 1
#include <immintrin.h>
#else
#define GYROLAN_DRAFT_AVX2 0
#endif

namespace {

// The samples of a run go to the stack first, then merge as one row.
constexpr int kChunk = 256;

#if defined(__SSE2__)

// The taps of two pixels whose centres' x are in cx, as DraftTaps works them
// out: column, row and weights in the low two 32-bit lanes, and which lie
// inside the picture in the low two lanes of `inside`.
struct TTwoTaps {
    __m128i Col, Row, Wx, Wy, Inside;
};

struct TRowTerms {
    __m128d M11, M12, RowU, RowV, Dx, Dy, Width, Height;
};

inline TTwoTaps twoTaps(__m128d cx, const TRowTerms& k)
{
    const __m128d zero = _mm_setzero_pd(), half = _mm_set1_pd(0.5), steps = _mm_set1_pd(256.0);
    const __m128d u = _mm_add_pd(_mm_add_pd(_mm_mul_pd(k.M11, cx), k.RowU), k.Dx);
    const __m128d v = _mm_add_pd(_mm_add_pd(_mm_mul_pd(k.M12, cx), k.RowV), k.Dy);
    const __m128d inside = _mm_and_pd(_mm_and_pd(_mm_cmpge_pd(u, zero), _mm_cmpge_pd(v, zero)),
                                      _mm_and_pd(_mm_cmplt_pd(u, k.Width), _mm_cmplt_pd(v, k.Height)));
    const __m128d su = _mm_sub_pd(u, half);
    const __m128d sv = _mm_sub_pd(v, half);
    // Truncated, then one less where that went up (below zero).
    __m128i col = _mm_cvttpd_epi32(su);
    __m128i row = _mm_cvttpd_epi32(sv);
    const __m128i colUp =
        _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmplt_pd(su, _mm_cvtepi32_pd(col))), _MM_SHUFFLE(3, 3, 2, 0));
    const __m128i rowUp =
        _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmplt_pd(sv, _mm_cvtepi32_pd(row))), _MM_SHUFFLE(3, 3, 2, 0));
    col = _mm_add_epi32(col, colUp);
    row = _mm_add_epi32(row, rowUp);
    TTwoTaps t;
    t.Col = col;
    t.Row = row;
    t.Wx = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(su, _mm_cvtepi32_pd(col)), steps), half));
    t.Wy = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(_mm_sub_pd(sv, _mm_cvtepi32_pd(row)), steps), half));
    t.Inside = _mm_shuffle_epi32(_mm_castpd_si128(inside), _MM_SHUFFLE(3, 3, 2, 0));
    return t;
}

// Each of the four 32-bit lanes' low word (0..256) in the four words of its
// pixel: pixels 0 and 1 in lo, 2 and 3 in hi.
inline void perChannel(__m128i weights, __m128i& lo, __m128i& hi)
{
    const __m128i w16 = _mm_packs_epi32(weights, weights);
    const __m128i doubled = _mm_unpacklo_epi16(w16, w16);
    lo = _mm_unpacklo_epi32(doubled, doubled);
    hi = _mm_unpackhi_epi32(doubled, doubled);
}

// Two pixels' samples from their top pairs (p00, p10 of pixel 0, then of
// pixel 1) and bottom pairs, the weights per channel: each channel
// ((256 − wx)·p00 + wx·p10)·(256 − wy) + ((256 − wx)·p01 + wx·p11)·wy,
// which is SampleDraft's sum of the four weighted pixels, rounded at 2^16.
// The first products stay below 2^16, the second below 2^24.
inline __m128i blendTwo(__m128i top, __m128i bottom, __m128i ax, __m128i wx, __m128i ay, __m128i wy)
{
    const __m128i zero = _mm_setzero_si128();
    const auto across = [&](__m128i pairs) {
        const __m128i s = _mm_shuffle_epi32(pairs, _MM_SHUFFLE(3, 1, 2, 0)); // left of both, then right of both
        return _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), ax),
                             _mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), wx));
    };
    const __m128i r0 = across(top);
    const __m128i r1 = across(bottom);
    const __m128i lo0 = _mm_mullo_epi16(r0, ay), hi0 = _mm_mulhi_epu16(r0, ay);
    const __m128i lo1 = _mm_mullo_epi16(r1, wy), hi1 = _mm_mulhi_epu16(r1, wy);
    const __m128i round = _mm_set1_epi32(32768);
    const __m128i first =
        _mm_add_epi32(_mm_add_epi32(_mm_unpacklo_epi16(lo0, hi0), _mm_unpacklo_epi16(lo1, hi1)), round);
    const __m128i second =
        _mm_add_epi32(_mm_add_epi32(_mm_unpackhi_epi16(lo0, hi0), _mm_unpackhi_epi16(lo1, hi1)), round);
    return _mm_packs_epi32(_mm_srli_epi32(first, 16), _mm_srli_epi32(second, 16));
}

inline __m128i pairAt(const TColor32* p)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

// n (at most kChunk) samples of row y from column first on; 0 where the
// pixel's centre lies off the picture.
void sampleRunSse2(const TAffine& inv, int y, int first, int n, const TDraftSource& source, TColor32* out)
{
    const int w = source.W;
    const int h = source.H;
    const TColor32* bits = source.Bits;
    const std::size_t stride = source.Stride;
    const double cy = y + 0.5;
    TRowTerms k;
    k.M11 = _mm_set1_pd(inv.M11), k.M12 = _mm_set1_pd(inv.M12);
    k.RowU = _mm_set1_pd(inv.M21 * cy), k.RowV = _mm_set1_pd(inv.M22 * cy);
    k.Dx = _mm_set1_pd(inv.Dx), k.Dy = _mm_set1_pd(inv.Dy);
    k.Width = _mm_set1_pd(w), k.Height = _mm_set1_pd(h);
    const __m128d four = _mm_set1_pd(4.0);
    __m128d cxA = _mm_set_pd(first + 1.5, first + 0.5);
    __m128d cxB = _mm_set_pd(first + 3.5, first + 2.5);
    const __m128i full = _mm_set1_epi16(256);
    const __m128i lanes = _mm_set_epi32(3, 2, 1, 0);
    const __m128i count = _mm_set1_epi32(n);
    for (int i = 0; i < n; i += 4, cxA = _mm_add_pd(cxA, four), cxB = _mm_add_pd(cxB, four)) {
        const TTwoTaps a = twoTaps(cxA, k);
        const TTwoTaps b = twoTaps(cxB, k);
        const __m128i kept = _mm_and_si128(_mm_unpacklo_epi64(a.Inside, b.Inside),
                                           _mm_cmplt_epi32(_mm_add_epi32(lanes, _mm_set1_epi32(i)), count));
        if (_mm_movemask_epi8(kept) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_setzero_si128());
            continue;
        }
        // Pixels off the picture read its corner, then count for nothing.
        const __m128i none = _mm_set1_epi32(-1);
        const __m128i col = _mm_or_si128(_mm_and_si128(kept, _mm_unpacklo_epi64(a.Col, b.Col)), _mm_andnot_si128(kept, none));
        const __m128i row = _mm_or_si128(_mm_and_si128(kept, _mm_unpacklo_epi64(a.Row, b.Row)), _mm_andnot_si128(kept, none));
        alignas(16) int c[4], r[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(c), col);
        _mm_store_si128(reinterpret_cast<__m128i*>(r), row);
        const TColor32* p0 = bits + std::size_t(r[0] + 1) * stride + std::size_t(c[0] + 1);
        const TColor32* p1 = bits + std::size_t(r[1] + 1) * stride + std::size_t(c[1] + 1);
        const TColor32* p2 = bits + std::size_t(r[2] + 1) * stride + std::size_t(c[2] + 1);
        const TColor32* p3 = bits + std::size_t(r[3] + 1) * stride + std::size_t(c[3] + 1);
        __m128i wx01, wx23, wy01, wy23;
        perChannel(_mm_unpacklo_epi64(a.Wx, b.Wx), wx01, wx23);
        perChannel(_mm_unpacklo_epi64(a.Wy, b.Wy), wy01, wy23);
        const __m128i s01 = blendTwo(_mm_unpacklo_epi64(pairAt(p0), pairAt(p1)),
                                     _mm_unpacklo_epi64(pairAt(p0 + stride), pairAt(p1 + stride)),
                                     _mm_sub_epi16(full, wx01), wx01, _mm_sub_epi16(full, wy01), wy01);
        const __m128i s23 = blendTwo(_mm_unpacklo_epi64(pairAt(p2), pairAt(p3)),
                                     _mm_unpacklo_epi64(pairAt(p2 + stride), pairAt(p3 + stride)),
                                     _mm_sub_epi16(full, wx23), wx23, _mm_sub_epi16(full, wy23), wy23);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_and_si128(_mm_packus_epi16(s01, s23), kept));
    }
}

#endif

#if GYROLAN_DRAFT_AVX2

// Four weights (fractions in 256ths) each in the four words of its pixel.
__attribute__((target("avx2"))) inline __m256i perChannelAvx2(__m256d fraction, __m256d steps, __m256d half,
                                                              __m256i spread)
{
    const __m128i weight = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(fraction, steps), half));
    return _mm256_shuffle_epi8(_mm256_cvtepu32_epi64(weight), spread);
}

// The pixel pairs at four offsets: loaded one by one, which costs less
// than a gather on the processors measured.
__attribute__((target("avx2"))) inline __m256i pairsAvx2(const long long* bits, const int* offsets)
{
    const auto at = [&](int i) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(reinterpret_cast<const TColor32*>(bits) + offsets[i]));
    };
    return _mm256_setr_m128i(_mm_unpacklo_epi64(at(0), at(1)), _mm_unpacklo_epi64(at(2), at(3)));
}

// Each pixel's pair of one row weighed across: its left pixel's channels
// times ax plus its right pixel's times wx, as words.
__attribute__((target("avx2"))) inline __m256i acrossAvx2(__m256i pairs, __m256i ax, __m256i wx, __m256i zero)
{
    const __m256i s = _mm256_shuffle_epi32(pairs, _MM_SHUFFLE(3, 1, 2, 0)); // left of both, then right of both
    return _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), ax),
                            _mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), wx));
}

// The same as sampleRunSse2 four pixels to a register: the taps' doubles
// in one, the two rows' pixel pairs gathered in one each. floor() is exact,
// so column and row and what is left of them are those of the truncation
// corrected one down.
__attribute__((target("avx2"))) void sampleRunAvx2(const TAffine& inv, int y, int first, int n,
                                                   const TDraftSource& source, TColor32* out)
{
    const int w = source.W;
    const int h = source.H;
    const auto* bits = reinterpret_cast<const long long*>(source.Bits);
    const auto* below = reinterpret_cast<const long long*>(source.Bits + source.Stride);
    const double cy = y + 0.5;
    const __m256d m11 = _mm256_set1_pd(inv.M11), m12 = _mm256_set1_pd(inv.M12);
    const __m256d rowU = _mm256_set1_pd(inv.M21 * cy), rowV = _mm256_set1_pd(inv.M22 * cy);
    const __m256d dx = _mm256_set1_pd(inv.Dx), dy = _mm256_set1_pd(inv.Dy);
    const __m256d width = _mm256_set1_pd(w), height = _mm256_set1_pd(h);
    const __m256d zero = _mm256_setzero_pd(), half = _mm256_set1_pd(0.5), steps = _mm256_set1_pd(256.0);
    const __m256d four = _mm256_set1_pd(4.0);
    const __m256i evens = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const __m256i spread = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 8, 9, 8, 9, 8, 9, 8, 9, 0, 1, 0, 1, 0, 1, 0, 1, 8, 9,
                                            8, 9, 8, 9, 8, 9);
    const __m256i full = _mm256_set1_epi16(256);
    const __m256i round = _mm256_set1_epi32(32768);
    const __m256i zeroI = _mm256_setzero_si256();
    const __m128i one = _mm_set1_epi32(1), none = _mm_set1_epi32(-1);
    const __m128i strides = _mm_set1_epi32(int(source.Stride));
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3), count = _mm_set1_epi32(n);
    __m256d cx = _mm256_setr_pd(first + 0.5, first + 1.5, first + 2.5, first + 3.5);
    for (int i = 0; i < n; i += 4, cx = _mm256_add_pd(cx, four)) {
        const __m256d u = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(m11, cx), rowU), dx);
        const __m256d v = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(m12, cx), rowV), dy);
        const __m256d inside =
            _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(u, zero, _CMP_GE_OQ), _mm256_cmp_pd(v, zero, _CMP_GE_OQ)),
                          _mm256_and_pd(_mm256_cmp_pd(u, width, _CMP_LT_OQ), _mm256_cmp_pd(v, height, _CMP_LT_OQ)));
        const __m128i kept = _mm_and_si128(
            _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(inside), evens)),
            _mm_cmplt_epi32(_mm_add_epi32(lanes, _mm_set1_epi32(i)), count));
        if (_mm_movemask_epi8(kept) == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_setzero_si128());
            continue;
        }
        const __m256d su = _mm256_sub_pd(u, half);
        const __m256d sv = _mm256_sub_pd(v, half);
        const __m256d colD = _mm256_floor_pd(su);
        const __m256d rowD = _mm256_floor_pd(sv);
        // Pixels off the picture read its corner, then count for nothing.
        const __m128i col = _mm_blendv_epi8(none, _mm256_cvttpd_epi32(colD), kept);
        const __m128i row = _mm_blendv_epi8(none, _mm256_cvttpd_epi32(rowD), kept);
        const __m128i at = _mm_add_epi32(_mm_mullo_epi32(_mm_add_epi32(row, one), strides), _mm_add_epi32(col, one));
        alignas(16) int offsets[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets), at);
        const __m256i top = pairsAvx2(bits, offsets);
        const __m256i bottom = pairsAvx2(below, offsets);
        const __m256i wx = perChannelAvx2(_mm256_sub_pd(su, colD), steps, half, spread);
        const __m256i wy = perChannelAvx2(_mm256_sub_pd(sv, rowD), steps, half, spread);
        const __m256i ax = _mm256_sub_epi16(full, wx);
        const __m256i ay = _mm256_sub_epi16(full, wy);
        const __m256i r0 = acrossAvx2(top, ax, wx, zeroI);
        const __m256i r1 = acrossAvx2(bottom, ax, wx, zeroI);
        const __m256i lo0 = _mm256_mullo_epi16(r0, ay), hi0 = _mm256_mulhi_epu16(r0, ay);
        const __m256i lo1 = _mm256_mullo_epi16(r1, wy), hi1 = _mm256_mulhi_epu16(r1, wy);
        const __m256i firsts = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_unpacklo_epi16(lo0, hi0), _mm256_unpacklo_epi16(lo1, hi1)), round);
        const __m256i seconds = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_unpackhi_epi16(lo0, hi0), _mm256_unpackhi_epi16(lo1, hi1)), round);
        const __m256i words = _mm256_packs_epi32(_mm256_srli_epi32(firsts, 16), _mm256_srli_epi32(seconds, 16));
        const __m256i bytes = _mm256_packus_epi16(words, words);
        const __m128i samples =
            _mm_unpacklo_epi64(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_and_si128(samples, kept));
    }
}

#endif

void sampleRunPlain(const TAffine& inv, int y, int first, int n, const TDraftSource& source, TColor32* out)
{
    const int w = source.W;
    const int h = source.H;
    const TColor32* bits = source.Bits;
    const std::size_t stride = source.Stride;
    TDraftTap taps[kChunk + 1];
    std::fill_n(out, n, 0u);
    const int kept = DraftTapsOneByOne(inv, y, first, first + n - 1, w, h, taps);
    for (int i = 0; i < kept; ++i) {
        const TDraftTap& tap = taps[i];
        // Inside the padding the four pixels need no clamping.
        const TColor32* p = bits + std::size_t(tap.Row + 1) * stride + std::size_t(tap.Col + 1);
        const TColor32 p00 = p[0], p10 = p[1], p01 = p[stride], p11 = p[stride + 1];
        TColor32 sample = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const auto ch = [&](TColor32 q) { return (q >> shift) & 0xFFu; };
            const unsigned top = ch(p00) * (256 - tap.Wx) + ch(p10) * tap.Wx;
            const unsigned bottom = ch(p01) * (256 - tap.Wx) + ch(p11) * tap.Wx;
            sample |= (((top * (256 - tap.Wy) + bottom * tap.Wy + 32768) >> 16) & 0xFFu) << shift;
        }
        out[tap.X - first] = sample;
    }
}

} // namespace

bool DraftKernelAvailable(TDraftKernel kernel)
{
    switch (kernel) {
    case TDraftKernel::Plain: return true;
    case TDraftKernel::Sse2:
#if defined(__SSE2__)
        return true;
#else
        return false;
#endif
    case TDraftKernel::Avx2:
#if GYROLAN_DRAFT_AVX2
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    }
    return false;
}

TDraftKernel BestDraftKernel()
{
    static const TDraftKernel best = DraftKernelAvailable(TDraftKernel::Avx2) ? TDraftKernel::Avx2
        : DraftKernelAvailable(TDraftKernel::Sse2)                             ? TDraftKernel::Sse2
                                                                               : TDraftKernel::Plain;
    return best;
}

TDraftSource::TDraftSource(const TBitmap32Ex& padded, TDraftKernel kernel)
    : Bits(padded.Bits())
    , W(padded.Width() - 2)
    , H(padded.Height() - 2)
    , Stride(std::size_t(padded.Width()))
    , Kernel(DraftKernelAvailable(kernel) ? kernel : TDraftKernel::Plain)
{
    // The AVX2 rows read the picture at offsets of 32 bits.
    if (Kernel == TDraftKernel::Avx2 && padded.PixelCount() >= (std::size_t(1) << 29)) Kernel = TDraftKernel::Sse2;
}

void MergeDraftRow(const TAffine& inv, int y, int left, int right, const TDraftSource& source, TColor32* line)
{
    alignas(16) TColor32 samples[kChunk];
    for (int first = left; first <= right; first += kChunk) {
        const int n = std::min(kChunk, right - first + 1);
        switch (source.Kernel) {
#if GYROLAN_DRAFT_AVX2
        case TDraftKernel::Avx2: sampleRunAvx2(inv, y, first, n, source, samples); break;
#endif
#if defined(__SSE2__)
        case TDraftKernel::Sse2: sampleRunSse2(inv, y, first, n, source, samples); break;
#endif
        default: sampleRunPlain(inv, y, first, n, source, samples); break;
        }
        // A sample of alpha 0 leaves its pixel as it was, as if not drawn.
        MergeRow(samples, line + (first - left), std::size_t(n));
    }
}
