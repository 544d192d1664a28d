// The strip's move into the frame in sixteen-row blocks turned in AVX-512
// registers: built for AVX-512 and reached only through march_table. Rows
// left below a whole block go to the eight-row move.
#include "terrain/march/strip.h"
#include "terrain/frame.h"
#include "terrain/terrain.h"
#include "state/state.h"
#include "terrain/march/dispatch.h"
#include <immintrin.h>
#include <cstdint>
#include <cstring>

namespace {

// a[q] holds strip column q's sixteen rows (depths go through as their
// bits); afterwards a[k] holds frame row k of the sixteen columns.
[[gnu::always_inline]] inline void turn(__m512i a[16])
{
    __m512i t[16], u[16];
#pragma GCC unroll 8
    for (int q = 0; q < 16; q += 2) {
        t[q] = _mm512_unpacklo_epi32(a[q], a[q + 1]);
        t[q + 1] = _mm512_unpackhi_epi32(a[q], a[q + 1]);
    }
    // u[g + c], 128-bit lane l: columns g to g + 3 at row 4l + c.
#pragma GCC unroll 4
    for (int g = 0; g < 16; g += 4) {
        u[g] = _mm512_unpacklo_epi64(t[g], t[g + 2]);
        u[g + 1] = _mm512_unpackhi_epi64(t[g], t[g + 2]);
        u[g + 2] = _mm512_unpacklo_epi64(t[g + 1], t[g + 3]);
        u[g + 3] = _mm512_unpackhi_epi64(t[g + 1], t[g + 3]);
    }
    // Row 4l + c is lane l of u[c], u[4 + c], u[8 + c] and u[12 + c].
#pragma GCC unroll 4
    for (int c = 0; c < 4; c++) {
        const __m512i even = _mm512_shuffle_i32x4(u[c], u[4 + c], 0x88);
        const __m512i odd = _mm512_shuffle_i32x4(u[c], u[4 + c], 0xDD);
        const __m512i even2 = _mm512_shuffle_i32x4(u[8 + c], u[12 + c], 0x88);
        const __m512i odd2 = _mm512_shuffle_i32x4(u[8 + c], u[12 + c], 0xDD);
        a[c] = _mm512_shuffle_i32x4(even, even2, 0x88);
        a[8 + c] = _mm512_shuffle_i32x4(even, even2, 0xDD);
        a[4 + c] = _mm512_shuffle_i32x4(odd, odd2, 0x88);
        a[12 + c] = _mm512_shuffle_i32x4(odd, odd2, 0xDD);
    }
}

// The depth_table entries of a frame row's sixteen step codes: from one
// window of 32 entries where the codes lie within it (neighbouring columns
// all but always took steps close together), else a gather. The window
// starts at 224 at most, inside the 256 entries.
[[gnu::always_inline]] inline __m512 depths_of_codes(__m512i codes)
{
    const int least = int(_mm512_reduce_min_epu32(codes));
    const int base = least < 224 ? least : 224;
    const __m512i offset = _mm512_sub_epi32(codes, _mm512_set1_epi32(base));
    if (_mm512_cmpgt_epu32_mask(offset, _mm512_set1_epi32(31)) == 0)
        return _mm512_permutex2var_ps(_mm512_loadu_ps(depth_table + base), offset,
                                      _mm512_loadu_ps(depth_table + base + 16));
    return _mm512_i32gather_ps(codes, depth_table, 4);
}

// Sixteen depths of a frame row. Streaming stores where they start on a
// cache line: the depth image is read by no one before the frame's upload,
// and such stores need not read each line first. Against plain stores,
// depth flights took 5-10 % less (1920 x 1080, fixed program); colour
// rows, whose blocks do not start on lines, are stored the plain way.
[[gnu::always_inline]] inline void put_depths(float *d, bool stream, __m512 v)
{
    if (stream)
        _mm512_stream_ps(d, v);
    else
        _mm512_storeu_ps(d, v);
}

// Rows r to r + 16k - 1 (k as large as fits below end), columns 0 to
// n & ~15, where every column is moved: 16 x 16 blocks turned in
// registers, each frame row's sixteen pixels packed into 48 bytes. A
// block's 64-byte colour stores write 16 bytes past its pixels, into
// columns of this strip written after it; a block without six such columns
// to its right stores exactly its own bytes. The rest goes to the
// eight-row move; returns the first row not moved.
int flush_blocks(int r, int end, int c0, int n, bool with_depth, bool depth_codes)
{
    const size_t w = size_t(view_width), stride = strip_stride;
    const size_t row_bytes = 3 * w;
    const int n16 = n & ~15;
    // In each 128-bit lane the twelve colour bytes of its four pixels, then
    // the lanes' twelve-byte runs side by side.
    const __m512i pack = _mm512_broadcast_i32x4(
        _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
    const __m512i join = _mm512_setr_epi32(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 15, 15, 15, 15);
    // Every block's depth rows start on a cache line.
    const bool stream = with_depth && w % 16 == 0 &&
                        reinterpret_cast<uintptr_t>(frame_depth + size_t(c0)) % 64 == 0;
    for (; r + 16 <= end; r += 16) {
        uint8_t *dst = frame_rgb + 3 * (size_t(r) * w + size_t(c0));
        float *ddst = with_depth ? frame_depth + size_t(r) * w + size_t(c0) : nullptr;
        for (int i = 0; i < n16; i += 16) {
            const uint32_t *s = strip_rgb + size_t(i) * stride + size_t(r);
            __m512i a[16];
#pragma GCC unroll 16
            for (int q = 0; q < 16; q++)
                a[q] = _mm512_loadu_si512(s + q * stride);
            // The block's 256 steps mostly lie within sixteen of each
            // other: then every row's depths come from one window of
            // depth_table, found once for the block.
            int base = 0;
            __m512 window = _mm512_setzero_ps();
            bool one_window = false;
            if (with_depth && depth_codes) {
                __m512i lo = a[0], hi = a[0];
#pragma GCC unroll 15
                for (int q = 1; q < 16; q++) {
                    lo = _mm512_min_epu32(lo, a[q]);
                    hi = _mm512_max_epu32(hi, a[q]);
                }
                const int least = int(_mm512_reduce_min_epu32(lo) >> 24);
                base = least < 240 ? least : 240;
                one_window = int(_mm512_reduce_max_epu32(hi) >> 24) - base < 16;
                if (one_window)
                    window = _mm512_loadu_ps(depth_table + base);
            }
            turn(a);
            uint8_t *d = dst + 3 * size_t(i);
            // The spare bytes cover columns i + 16 to i + 21.
            if (i + 22 <= n) {
#pragma GCC unroll 16
                for (int k = 0; k < 16; k++)
                    _mm512_storeu_si512(d + size_t(k) * row_bytes,
                                        _mm512_permutexvar_epi32(join, _mm512_shuffle_epi8(a[k], pack)));
            } else {
                for (int k = 0; k < 16; k++) {
                    const __m512i p = _mm512_permutexvar_epi32(join, _mm512_shuffle_epi8(a[k], pack));
                    uint8_t *dk = d + size_t(k) * row_bytes;
                    _mm256_storeu_si256(reinterpret_cast<__m256i *>(dk), _mm512_castsi512_si256(p));
                    _mm_storeu_si128(reinterpret_cast<__m128i *>(dk + 32), _mm512_extracti32x4_epi32(p, 2));
                }
            }
            if (with_depth && depth_codes) {
                const __m512i b = _mm512_set1_epi32(base);
#pragma GCC unroll 16
                for (int k = 0; k < 16; k++) {
                    const __m512i codes = _mm512_srli_epi32(a[k], 24);
                    put_depths(ddst + size_t(k) * w + size_t(i), stream,
                               one_window ? _mm512_permutexvar_ps(_mm512_sub_epi32(codes, b), window)
                                          : depths_of_codes(codes));
                }
            } else if (with_depth) {
                const float *ds = strip_depth + size_t(i) * stride + size_t(r);
#pragma GCC unroll 16
                for (int q = 0; q < 16; q++)
                    a[q] = _mm512_castps_si512(_mm512_loadu_ps(ds + q * stride));
                turn(a);
#pragma GCC unroll 16
                for (int k = 0; k < 16; k++)
                    put_depths(ddst + size_t(k) * w + size_t(i), stream, _mm512_castsi512_ps(a[k]));
            }
        }
        // The columns past the last whole block.
        for (int i = n16; i < n; i++) {
            const size_t at = size_t(i) * stride + size_t(r);
            for (int k = 0; k < 16; k++) {
                std::memcpy(dst + size_t(k) * row_bytes + 3 * size_t(i), &strip_rgb[at + k], 3);
                if (with_depth)
                    ddst[size_t(k) * w + size_t(i)] =
                        depth_codes ? depth_table[strip_rgb[at + k] >> 24] : strip_depth[at + k];
            }
        }
    }
    return flush_blocks_avx2(r, end, c0, n, with_depth, depth_codes);
}

// Rows r to end - 1 of the strip's n columns in their sky colour (and
// depth, where depths is not null), by frame row: each row's colour as
// sixty-four pixels in three vectors, stored straight into the frame row.
// A quarter of the stores of sixteen pixels at a time: depth flights took
// up to 6 % less (1920 x 1080), the others moved within the noise.
void sky_rows(int r, int end, int c0, int n, const uint32_t *colours, const float *depths)
{
    const size_t w = size_t(view_width);
    // Thirty-two pixels of the colour. Sixty-four pixels are 192 bytes,
    // three vectors: the 64 bytes from byte 0, 16 and 32 of the pattern
    // continue the colour run as bytes 0, 64 and 128 of a row's 192 do.
    alignas(64) uint8_t pattern[96];
    uint32_t made_px = 0;
    bool made = false;
    __m512i v0 = _mm512_setzero_si512(), v1 = v0, v2 = v0;
    for (; r < end; r++) {
        uint8_t *dst = frame_rgb + 3 * (size_t(r) * w + size_t(c0));
        const uint32_t px = colours[r];
        if (!made || px != made_px) {
            for (int i = 0; i < 32; i++)
                std::memcpy(pattern + 3 * i, &px, 3);
            v0 = _mm512_load_si512(pattern);
            v1 = _mm512_loadu_si512(pattern + 16);
            v2 = _mm512_loadu_si512(pattern + 32);
            made = true;
            made_px = px;
        }
        int i = 0;
        for (; i + 64 <= n; i += 64) {
            uint8_t *d = dst + 3 * size_t(i);
            _mm512_storeu_si512(d, v0);
            _mm512_storeu_si512(d + 64, v1);
            _mm512_storeu_si512(d + 128, v2);
        }
        for (; i < n; i += 16)
            std::memcpy(dst + 3 * size_t(i), pattern, 3 * size_t(n - i < 16 ? n - i : 16));
        if (depths) {
            float *d = frame_depth + size_t(r) * w + size_t(c0);
            const __m512 v = _mm512_set1_ps(depths[r]);
            i = 0;
            for (; i < n && reinterpret_cast<uintptr_t>(d + i) % 64 != 0; i++)
                d[i] = depths[r];
            for (; i + 16 <= n; i += 16)
                _mm512_stream_ps(d + i, v);
            for (; i < n; i++)
                d[i] = depths[r];
        }
    }
}

}  // namespace

void (*const sky_rows_avx512)(int, int, int, int, const uint32_t *, const float *) = sky_rows;
int (*const flush_blocks_avx512)(int, int, int, int, bool, bool) = flush_blocks;
