#include "raster/DraftRow.h"

#include "raster/DraftTaps.h"
#include "raster/ProcessorFeatures.h"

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

// The taps of two pixels whose centres' x are in cx, as DraftTapsOneByOne
// works them out: column, row and weights in the low two 32-bit lanes, and which lie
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

// The taps of four pixels whose centres' x are in cx, as DraftTapsOneByOne
// works them out. floor() is exact, so column and row and what is left of them
// are those of the truncation corrected one down.
struct TFourTaps {
    __m128i Col, Row, Wx, Wy, Inside;
};

struct TRowTermsAvx2 {
    __m256d M11, M12, RowU, RowV, Dx, Dy, Width, Height;
};

__attribute__((target("avx2"))) inline TFourTaps fourTaps(__m256d cx, const TRowTermsAvx2& k)
{
    const __m256d zero = _mm256_setzero_pd(), half = _mm256_set1_pd(0.5), steps = _mm256_set1_pd(256.0);
    const __m256d u = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(k.M11, cx), k.RowU), k.Dx);
    const __m256d v = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(k.M12, cx), k.RowV), k.Dy);
    const __m256d inside =
        _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(u, zero, _CMP_GE_OQ), _mm256_cmp_pd(v, zero, _CMP_GE_OQ)),
                      _mm256_and_pd(_mm256_cmp_pd(u, k.Width, _CMP_LT_OQ), _mm256_cmp_pd(v, k.Height, _CMP_LT_OQ)));
    const __m256d su = _mm256_sub_pd(u, half);
    const __m256d sv = _mm256_sub_pd(v, half);
    const __m256d colD = _mm256_floor_pd(su);
    const __m256d rowD = _mm256_floor_pd(sv);
    TFourTaps t;
    t.Col = _mm256_cvttpd_epi32(colD);
    t.Row = _mm256_cvttpd_epi32(rowD);
    t.Wx = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(su, colD), steps), half));
    t.Wy = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(sv, rowD), steps), half));
    t.Inside = _mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(_mm256_castpd_si256(inside), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
    return t;
}

__attribute__((target("avx2"))) inline __m256i joined(__m128i low, __m128i high)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Two channels of eight pixels, each in a word of its pixel's 32 bits (blue
// and red, or green and alpha): ((256 − wx)·p00 + wx·p10)·(256 − wy) +
// ((256 − wx)·p01 + wx·p11)·wy + 2^15, shifted down by 16, which is
// SampleDraft's sum regrouped. The first products stay below 2^16; the
// second are taken as high and low words, the low words' carries added.
__attribute__((target("avx2"))) inline __m256i blendWords(__m256i p00, __m256i p10, __m256i p01, __m256i p11,
                                                          __m256i ax, __m256i wx, __m256i ay, __m256i wy)
{
    const __m256i r0 = _mm256_add_epi16(_mm256_mullo_epi16(p00, ax), _mm256_mullo_epi16(p10, wx));
    const __m256i r1 = _mm256_add_epi16(_mm256_mullo_epi16(p01, ax), _mm256_mullo_epi16(p11, wx));
    const __m256i lo0 = _mm256_mullo_epi16(r0, ay), hi0 = _mm256_mulhi_epu16(r0, ay);
    const __m256i lo1 = _mm256_mullo_epi16(r1, wy), hi1 = _mm256_mulhi_epu16(r1, wy);
    // lo0 + 2^15 + lo1 carries once for lo0 >= 2^15, and once more when the
    // second addition overflows (then it differs from the saturated one).
    const __m256i s1 = _mm256_xor_si256(lo0, _mm256_set1_epi16(-32768));
    const __m256i s2 = _mm256_add_epi16(s1, lo1);
    const __m256i noCarry = _mm256_cmpeq_epi16(_mm256_adds_epu16(s1, lo1), s2); // -1 or 0
    const __m256i carries =
        _mm256_add_epi16(_mm256_srli_epi16(lo0, 15), _mm256_add_epi16(_mm256_set1_epi16(1), noCarry));
    return _mm256_add_epi16(_mm256_add_epi16(hi0, hi1), carries);
}

// The same as sampleRunSse2 eight pixels at a time: the taps' doubles four
// to a register, the pixels gathered eight at a time and their channels
// blended two to each pixel's 32 bits, which needs no shuffling.
__attribute__((target("avx2"))) void sampleRunAvx2(const TAffine& inv, int y, int first, int n,
                                                   const TDraftSource& source, TColor32* out)
{
    const auto* bits = reinterpret_cast<const int*>(source.Bits);
    const auto* below = reinterpret_cast<const int*>(source.Bits + source.Stride);
    const double cy = y + 0.5;
    TRowTermsAvx2 k;
    k.M11 = _mm256_set1_pd(inv.M11), k.M12 = _mm256_set1_pd(inv.M12);
    k.RowU = _mm256_set1_pd(inv.M21 * cy), k.RowV = _mm256_set1_pd(inv.M22 * cy);
    k.Dx = _mm256_set1_pd(inv.Dx), k.Dy = _mm256_set1_pd(inv.Dy);
    k.Width = _mm256_set1_pd(source.W), k.Height = _mm256_set1_pd(source.H);
    const __m256d four = _mm256_set1_pd(4.0), eight = _mm256_set1_pd(8.0);
    const __m256i one = _mm256_set1_epi32(1), none = _mm256_set1_epi32(-1);
    const __m256i strides = _mm256_set1_epi32(int(source.Stride));
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), count = _mm256_set1_epi32(n);
    const __m256i twoChannels = _mm256_set1_epi32(0x00FF00FF);
    const __m256i full = _mm256_set1_epi16(256);
    __m256d cx = _mm256_setr_pd(first + 0.5, first + 1.5, first + 2.5, first + 3.5);
    for (int i = 0; i < n; i += 8, cx = _mm256_add_pd(cx, eight)) {
        const TFourTaps a = fourTaps(cx, k);
        const TFourTaps b = fourTaps(_mm256_add_pd(cx, four), k);
        const __m256i kept = _mm256_and_si256(joined(a.Inside, b.Inside),
                                              _mm256_cmpgt_epi32(count, _mm256_add_epi32(lanes, _mm256_set1_epi32(i))));
        if (_mm256_testz_si256(kept, kept)) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_setzero_si256());
            continue;
        }
        // Pixels off the picture read its corner, then count for nothing.
        const __m256i col = _mm256_blendv_epi8(none, joined(a.Col, b.Col), kept);
        const __m256i row = _mm256_blendv_epi8(none, joined(a.Row, b.Row), kept);
        const __m256i at =
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_add_epi32(row, one), strides), _mm256_add_epi32(col, one));
        const __m256i p00 = _mm256_i32gather_epi32(bits, at, 4);
        const __m256i p10 = _mm256_i32gather_epi32(bits + 1, at, 4);
        const __m256i p01 = _mm256_i32gather_epi32(below, at, 4);
        const __m256i p11 = _mm256_i32gather_epi32(below + 1, at, 4);
        const __m256i wxs = joined(a.Wx, b.Wx), wys = joined(a.Wy, b.Wy);
        const __m256i wx = _mm256_or_si256(wxs, _mm256_slli_epi32(wxs, 16));
        const __m256i wy = _mm256_or_si256(wys, _mm256_slli_epi32(wys, 16));
        const __m256i ax = _mm256_sub_epi16(full, wx), ay = _mm256_sub_epi16(full, wy);
        const __m256i blueRed = blendWords(_mm256_and_si256(p00, twoChannels), _mm256_and_si256(p10, twoChannels),
                                           _mm256_and_si256(p01, twoChannels), _mm256_and_si256(p11, twoChannels),
                                           ax, wx, ay, wy);
        const __m256i greenAlpha = blendWords(
            _mm256_and_si256(_mm256_srli_epi32(p00, 8), twoChannels),
            _mm256_and_si256(_mm256_srli_epi32(p10, 8), twoChannels),
            _mm256_and_si256(_mm256_srli_epi32(p01, 8), twoChannels),
            _mm256_and_si256(_mm256_srli_epi32(p11, 8), twoChannels), ax, wx, ay, wy);
        const __m256i samples = _mm256_or_si256(blueRed, _mm256_slli_epi32(greenAlpha, 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_and_si256(samples, kept));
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
        return UseAvx2();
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
