// Helpers of the eight-lane AVX2 marches (x86-64 only): reached through
// march_table, which the processor check at start fills.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VOXEL_WIDE_LANES 1
#endif

#if defined(VOXEL_WIDE_LANES)
#include <immintrin.h>

// Eight four-word records, one per lane, turned into four vectors of eight
// lanes: word k of every record in vector k.
[[gnu::target("avx2"), gnu::always_inline]] inline void turn_records(const __m128i r[8],
                                                                    __m256i out[4])
{
    const __m256i v0 = _mm256_inserti128_si256(_mm256_castsi128_si256(r[0]), r[4], 1);
    const __m256i v1 = _mm256_inserti128_si256(_mm256_castsi128_si256(r[1]), r[5], 1);
    const __m256i v2 = _mm256_inserti128_si256(_mm256_castsi128_si256(r[2]), r[6], 1);
    const __m256i v3 = _mm256_inserti128_si256(_mm256_castsi128_si256(r[3]), r[7], 1);
    const __m256i t0 = _mm256_unpacklo_epi32(v0, v1), t1 = _mm256_unpackhi_epi32(v0, v1);
    const __m256i t2 = _mm256_unpacklo_epi32(v2, v3), t3 = _mm256_unpackhi_epi32(v2, v3);
    out[0] = _mm256_unpacklo_epi64(t0, t2);
    out[1] = _mm256_unpackhi_epi64(t0, t2);
    out[2] = _mm256_unpacklo_epi64(t1, t3);
    out[3] = _mm256_unpackhi_epi64(t1, t3);
}

// The four-weight records of eight lanes' levels, loaded and turned: word k
// of every lane's record in out[k]. Unrolled, the records stay in registers.
[[gnu::target("avx2"), gnu::always_inline]] inline void
load_turned_records(const float (*quads)[4], const int level[8], __m256i out[4])
{
    __m128i records[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; i++)
        records[i] = _mm_castps_si128(_mm_load_ps(quads[level[i]]));
    turn_records(records, out);
}

// Channel CH of eight packed palette entries, as floats. A palette
// entry's spare byte is 0, so the blue one needs no mask.
template <int CH>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 palette_channel(__m256i p)
{
    if (CH == 0)
        return _mm256_cvtepi32_ps(_mm256_and_si256(p, _mm256_set1_epi32(0xFF)));
    if (CH == 1)
        return _mm256_cvtepi32_ps(_mm256_shuffle_epi8(
            p, _mm256_setr_epi8(1, -1, -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1, 1, -1,
                                -1, -1, 5, -1, -1, -1, 9, -1, -1, -1, 13, -1, -1, -1)));
    return _mm256_cvtepi32_ps(_mm256_srli_epi32(p, 16));
}
#endif
