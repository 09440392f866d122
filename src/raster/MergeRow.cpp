#include "raster/Bitmap32Ex.h"

#include "raster/ProcessorFeatures.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GYROLAN_MERGE_AVX2 1
#include <immintrin.h>
#else
#define GYROLAN_MERGE_AVX2 0
#endif

#if GYROLAN_MERGE_AVX2
namespace {

// MergeColor32's sums for eight pixels in single floats, where every one of
// them is a whole number below 2^24 and so exact: colour numerators up to
// 255.5·t, t up to 255². Their quotient by t, correctly rounded, is then
// below 256 and nearer to its floor than 1/t can bring a fraction to the
// next whole number: truncated, it is the integer quotient. Over an opaque
// pixel and where either is transparent the same sums give what
// MergeColor32's shortcuts give; only a transparent source (t may be 0)
// takes the destination instead.
__attribute__((target("avx2"))) inline __m256i mergeEight(__m256i s, __m256i d)
{
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i as = _mm256_srli_epi32(s, 24);
    const __m256i ad = _mm256_srli_epi32(d, 24);
    const __m256i fa = _mm256_sub_epi32(_mm256_slli_epi32(as, 8), as);
    const __m256i fb = _mm256_mullo_epi32(ad, _mm256_sub_epi32(byte, as));
    const __m256i t = _mm256_add_epi32(fa, fb);
    const __m256 faF = _mm256_cvtepi32_ps(fa), fbF = _mm256_cvtepi32_ps(fb), tF = _mm256_cvtepi32_ps(t);
    const __m256 halfF = _mm256_cvtepi32_ps(_mm256_srli_epi32(t, 1));
    __m256i merged = _mm256_slli_epi32(
        _mm256_cvttps_epi32(_mm256_div_ps(_mm256_add_ps(tF, _mm256_set1_ps(127)), _mm256_set1_ps(255))), 24);
    for (const int shift : {16, 8, 0}) {
        const __m256 cs = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(s, shift), byte));
        const __m256 cd = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(d, shift), byte));
        const __m256 sum = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(cs, faF), _mm256_mul_ps(cd, fbF)), halfF);
        merged = _mm256_or_si256(merged, _mm256_slli_epi32(_mm256_cvttps_epi32(_mm256_div_ps(sum, tF)), shift));
    }
    return _mm256_blendv_epi8(merged, d, _mm256_cmpeq_epi32(as, _mm256_setzero_si256()));
}

// Groups where every pixel is a plain case (a source transparent or
// opaque, or over nothing) are only selected.
__attribute__((target("avx2"))) inline __m256i mergeGroup(__m256i s, __m256i d)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i as = _mm256_srli_epi32(s, 24);
    const __m256i keepDst = _mm256_cmpeq_epi32(as, zero);
    const __m256i takeSrc = _mm256_andnot_si256(keepDst, _mm256_or_si256(_mm256_cmpeq_epi32(as, _mm256_set1_epi32(255)),
                                                                         _mm256_cmpeq_epi32(_mm256_srli_epi32(d, 24), zero)));
    if (_mm256_movemask_epi8(_mm256_or_si256(keepDst, takeSrc)) == -1) return _mm256_blendv_epi8(d, s, takeSrc);
    return mergeEight(s, d);
}

// The whole run: the pixels after the last group of eight are read and
// written under a mask (a turned layer's rows are often a few pixels long).
__attribute__((target("avx2"))) std::size_t mergeRowAvx2(const TColor32* src, TColor32* dst, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), mergeGroup(s, d));
    }
    if (i < n) {
        const __m256i mask =
            _mm256_cmpgt_epi32(_mm256_set1_epi32(int(n - i)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256i s = _mm256_maskload_epi32(reinterpret_cast<const int*>(src + i), mask);
        const __m256i d = _mm256_maskload_epi32(reinterpret_cast<const int*>(dst + i), mask);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), mask, mergeGroup(s, d));
    }
    return n;
}

const bool g_hasAvx2 = UseAvx2();

} // namespace
#endif

void MergeRow(const TColor32* src, TColor32* dst, std::size_t n)
{
    std::size_t i = 0;
#if GYROLAN_MERGE_AVX2
    if (g_hasAvx2) i = mergeRowAvx2(src, dst, n);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(255);
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i as = _mm_srli_epi32(s, 24);
        const __m128i keepDst = _mm_cmpeq_epi32(as, zero);
        const __m128i takeSrc = _mm_andnot_si128(
            keepDst, _mm_or_si128(_mm_cmpeq_epi32(as, opaque), _mm_cmpeq_epi32(_mm_srli_epi32(d, 24), zero)));
        if (_mm_movemask_epi8(_mm_or_si128(keepDst, takeSrc)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                             _mm_or_si128(_mm_and_si128(keepDst, d), _mm_and_si128(takeSrc, s)));
            continue;
        }
        for (std::size_t k = i; k < i + 4; ++k)
            dst[k] = MergeColor32(src[k], dst[k]);
    }
#endif
    for (; i < n; ++i)
        dst[i] = MergeColor32(src[i], dst[i]);
}

