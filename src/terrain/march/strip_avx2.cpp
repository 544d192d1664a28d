// The strip's move into the frame in eight-row blocks turned in AVX2
// registers: built for AVX2 and reached only through march_table.
#include "terrain/march/strip.h"
#include "terrain/frame.h"
#include "terrain/terrain.h"
#include "state/state.h"
#include "terrain/march/dispatch.h"
#include <immintrin.h>
#include <cstring>

namespace {

// Eight strip columns of eight rows each: a[q] holds column q's rows (the
// depths go through as their bits). After the first two rounds of an 8 x 8
// turn, u[k] holds row k of columns 0-3 in its low half and row k + 4 in its
// high half, and u[k + 4] the same rows of columns 4-7.
[[gnu::always_inline]] inline void turn_halves(const __m256i a[8],
                                                                   __m256i u[8])
{
#pragma GCC unroll 2
    for (int g = 0; g < 8; g += 4) {
        const __m256i t0 = _mm256_unpacklo_epi32(a[g], a[g + 1]);
        const __m256i t1 = _mm256_unpackhi_epi32(a[g], a[g + 1]);
        const __m256i t2 = _mm256_unpacklo_epi32(a[g + 2], a[g + 3]);
        const __m256i t3 = _mm256_unpackhi_epi32(a[g + 2], a[g + 3]);
        u[g] = _mm256_unpacklo_epi64(t0, t2);
        u[g + 1] = _mm256_unpackhi_epi64(t0, t2);
        u[g + 2] = _mm256_unpacklo_epi64(t1, t3);
        u[g + 3] = _mm256_unpackhi_epi64(t1, t3);
    }
}

// The depth_table entries of eight strip pixels' step codes. A frame row's
// neighbouring columns mostly took steps within eight of each other: then
// one load of the eight entries from the least and a permute serve them all,
// else a gather. The window starts at 248 at most, inside the 256 entries.
[[gnu::always_inline]] inline __m256 depths_of_codes(__m256i pixels)
{
    const __m256i codes = _mm256_srli_epi32(pixels, 24);
    __m256i least = _mm256_min_epu32(codes, _mm256_permute2x128_si256(codes, codes, 1));
    least = _mm256_min_epu32(least, _mm256_shuffle_epi32(least, 0x4E));
    least = _mm256_min_epu32(least, _mm256_shuffle_epi32(least, 0xB1));
    least = _mm256_min_epu32(least, _mm256_set1_epi32(248));
    const __m256i offset = _mm256_sub_epi32(codes, least);
    if (_mm256_testz_si256(offset, _mm256_set1_epi32(~7)))
        return _mm256_permutevar8x32_ps(
            _mm256_loadu_ps(depth_table + _mm256_cvtsi256_si32(least)), offset);
    return _mm256_i32gather_ps(depth_table, codes, 4);
}

// The least of eight unsigned values, in every lane.
[[gnu::always_inline]] inline __m256i least_of(__m256i v)
{
    v = _mm256_min_epu32(v, _mm256_permute2x128_si256(v, v, 1));
    v = _mm256_min_epu32(v, _mm256_shuffle_epi32(v, 0x4E));
    return _mm256_min_epu32(v, _mm256_shuffle_epi32(v, 0xB1));
}

// The greatest of eight unsigned values, in every lane.
[[gnu::always_inline]] inline __m256i greatest_of(__m256i v)
{
    v = _mm256_max_epu32(v, _mm256_permute2x128_si256(v, v, 1));
    v = _mm256_max_epu32(v, _mm256_shuffle_epi32(v, 0x4E));
    return _mm256_max_epu32(v, _mm256_shuffle_epi32(v, 0xB1));
}

// Rows r to r + 8k - 1 (k as large as fits below end), columns 0 to
// n & ~7, where every column is moved: 8 x 8 blocks turned in registers,
// four pixels packed into twelve bytes by one byte shuffle. A block's
// sixteen-byte stores write four bytes past its pixels; those bytes belong
// to columns of this strip written after it, and a block without two such
// columns to its right stores exactly its own bytes. Returns the first row
// not moved.
int flush_blocks(int r, int end, int c0, int n, bool with_depth, bool depth_codes)
{
    const size_t w = size_t(view_width), stride = strip_stride;
    const size_t row_bytes = 3 * w;
    const int n8 = n & ~7;
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                                          0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    // Depths from the depth strip go through a buffer and into the frame a
    // row at a time.
    alignas(32) float depth_rows[8 * STRIP_COLUMNS];
    for (; r + 8 <= end; r += 8) {
        uint8_t *dst = frame_rgb + 3 * (size_t(r) * w + size_t(c0));
        for (int i = 0; i < n8; i += 8) {
            const uint32_t *s = strip_rgb + size_t(i) * stride + size_t(r);
            __m256i a[8], u[8];
#pragma GCC unroll 8
            for (int q = 0; q < 8; q++)
                a[q] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + q * stride));
            // A block's 64 steps mostly lie within eight of each other: the
            // least and greatest pixel (the step is the top byte) are found
            // once for the block, and then every row's depths come from one
            // window of depth_table by a permute. Against the least found
            // row by row, depth frames of density 1 took about 5 % less
            // (float and fixed, 1920 x 1080, in flight, fastest of eight runs).
            __m256i base = _mm256_setzero_si256();
            __m256 window = _mm256_setzero_ps();
            bool one_window = false;
            if (with_depth && depth_codes) {
                __m256i lo = a[0], hi = a[0];
#pragma GCC unroll 7
                for (int q = 1; q < 8; q++) {
                    lo = _mm256_min_epu32(lo, a[q]);
                    hi = _mm256_max_epu32(hi, a[q]);
                }
                base = _mm256_min_epu32(_mm256_srli_epi32(least_of(lo), 24),
                                        _mm256_set1_epi32(248));
                const __m256i span =
                    _mm256_sub_epi32(_mm256_srli_epi32(greatest_of(hi), 24), base);
                one_window = _mm256_testz_si256(span, _mm256_set1_epi32(~7));
                if (one_window)
                    window = _mm256_loadu_ps(depth_table + _mm256_cvtsi256_si32(base));
            }
            turn_halves(a, u);
            // The spare bytes cover column i + 8 and a byte of i + 9.
            const bool spill_ok = i + 10 <= n;
#pragma GCC unroll 4
            for (int k = 0; k < 4; k++) {
                const __m256i left = _mm256_shuffle_epi8(u[k], pack);
                const __m256i right = _mm256_shuffle_epi8(u[k + 4], pack);
                uint8_t *d0 = dst + size_t(k) * row_bytes + 3 * size_t(i);
                uint8_t *d4 = d0 + 4 * row_bytes;
                _mm_storeu_si128(reinterpret_cast<__m128i *>(d0), _mm256_castsi256_si128(left));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(d4), _mm256_extracti128_si256(left, 1));
                const __m128i r0 = _mm256_castsi256_si128(right);
                const __m128i r4 = _mm256_extracti128_si256(right, 1);
                if (spill_ok) {
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(d0 + 12), r0);
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(d4 + 12), r4);
                } else {
                    _mm_storel_epi64(reinterpret_cast<__m128i *>(d0 + 12), r0);
                    _mm_storeu_si32(d0 + 20, _mm_srli_si128(r0, 8));
                    _mm_storel_epi64(reinterpret_cast<__m128i *>(d4 + 12), r4);
                    _mm_storeu_si32(d4 + 20, _mm_srli_si128(r4, 8));
                }
                if (with_depth && depth_codes) {
                    // Rows k and k + 4 of the eight columns, their steps
                    // looked up and stored straight into the frame.
                    const __m256i low = _mm256_permute2x128_si256(u[k], u[k + 4], 0x20);
                    const __m256i high = _mm256_permute2x128_si256(u[k], u[k + 4], 0x31);
                    float *dd = frame_depth + (size_t(r) + size_t(k)) * w + size_t(c0 + i);
                    if (one_window) {
                        _mm256_storeu_ps(dd, _mm256_permutevar8x32_ps(
                                                 window, _mm256_sub_epi32(
                                                             _mm256_srli_epi32(low, 24), base)));
                        _mm256_storeu_ps(dd + 4 * w,
                                         _mm256_permutevar8x32_ps(
                                             window, _mm256_sub_epi32(
                                                         _mm256_srli_epi32(high, 24), base)));
                    } else {
                        _mm256_storeu_ps(dd, depths_of_codes(low));
                        _mm256_storeu_ps(dd + 4 * w, depths_of_codes(high));
                    }
                }
            }
            if (with_depth && !depth_codes) {
                const float *ds = strip_depth + size_t(i) * stride + size_t(r);
#pragma GCC unroll 8
                for (int q = 0; q < 8; q++)
                    a[q] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(ds + q * stride));
                turn_halves(a, u);
                float *dd = depth_rows + i;
#pragma GCC unroll 4
                for (int k = 0; k < 4; k++) {
                    _mm256_store_si256(reinterpret_cast<__m256i *>(dd + k * STRIP_COLUMNS),
                                       _mm256_permute2x128_si256(u[k], u[k + 4], 0x20));
                    _mm256_store_si256(reinterpret_cast<__m256i *>(dd + (k + 4) * STRIP_COLUMNS),
                                       _mm256_permute2x128_si256(u[k], u[k + 4], 0x31));
                }
            }
        }
        if (with_depth && !depth_codes)
            for (int k = 0; k < 8; k++)
                std::memcpy(frame_depth + (size_t(r) + size_t(k)) * w + size_t(c0),
                            depth_rows + k * STRIP_COLUMNS, sizeof(float) * size_t(n8));
        // The columns past the last whole block.
        for (int i = n8; i < n; i++) {
            const uint32_t *s = strip_rgb + size_t(i) * stride + size_t(r);
            for (int k = 0; k < 8; k++) {
                std::memcpy(dst + size_t(k) * row_bytes + 3 * size_t(i), &s[k], 3);
                if (with_depth)
                    frame_depth[(size_t(r) + size_t(k)) * w + size_t(c0) + size_t(i)] =
                        depth_codes ? depth_table[strip_rgb[size_t(i) * stride + size_t(r + k)] >> 24]
                                    : strip_depth[size_t(i) * stride + size_t(r + k)];
            }
        }
    }
    return r;
}

}  // namespace

int (*const flush_blocks_avx2)(int, int, int, int, bool, bool) = flush_blocks;
