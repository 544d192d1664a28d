// The working strip of the frame renderers and its move into the frame
// images: one pass per strip, row by row, each row a short contiguous write.
#include "terrain/march/strip.h"
#include "terrain/frame.h"
#include "terrain/terrain.h"
#include "terrain/march/dispatch.h"
#include "state/state.h"
#include <algorithm>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

uint32_t *strip_rgb = nullptr;
float *strip_depth = nullptr;
size_t strip_stride = 0;
int strip_width = 0;
int strip_rows[STRIP_COLUMNS];
float *row_slopes = nullptr;

// Frame rows the pre-fill covers this frame ([sky_lo, sky_hi)), and their
// colours and depth as packed strip pixels, by frame row.
static int sky_lo = 0, sky_hi = 0;
static uint32_t *sky_column = nullptr;
static float *sky_depth_column = nullptr;
static bool sky_with_depth = false;
// This frame's strip pixels carry their steps, and the move looks each
// depth up in depth_table (set by begin_strip_frame).
static bool depth_codes = STRIP_DEPTH_CODES;

void release_strip()
{
    delete_on_lines(strip_rgb);
    delete_on_lines(strip_depth);
    delete[] row_slopes;
    delete[] sky_column;
    delete[] sky_depth_column;
    sky_column = nullptr;
    sky_depth_column = nullptr;
    strip_rgb = nullptr;
    strip_depth = nullptr;
    row_slopes = nullptr;
    strip_stride = 0;
    strip_width = 0;
}

// At most STRIP_COLUMNS + 1 columns of view_height + 40 pixels: the byte
// counts stay far inside size_t for any int height.
void allocate_strip()
{
    release_strip();
    if (view_width <= 0 || view_height <= 0)
        return;
    // Columns start on a cache line, an odd number of lines apart, so that
    // the flush's eight columns at a time fall in different cache sets.
    strip_stride = ((size_t(view_height) + STRIP_SLACK + 15) & ~size_t(15)) | 16;
    strip_width = std::min(view_width, STRIP_COLUMNS);
    const size_t pixels = strip_stride * size_t(strip_width + 1);
    strip_rgb = new_on_lines<uint32_t>(pixels);
    if (!STRIP_DEPTH_CODES)
        strip_depth = new_on_lines<float>(pixels);
    row_slopes = new (std::nothrow) float[strip_stride];
    sky_column = new (std::nothrow) uint32_t[strip_stride];
    sky_depth_column = new (std::nothrow) float[strip_stride];
    if (!strip_rgb || (!STRIP_DEPTH_CODES && !strip_depth) || !row_slopes || !sky_column ||
        !sky_depth_column)
        storage_failed();
    std::fill_n(row_slopes, strip_stride, 0.0f);
}

// The depth of the strip pixel at offset at (column i's row r is at
// i x strip_stride + r) of the strips from rgb and depth.
static inline float depth_at(const uint32_t *rgb, const float *depth, size_t at)
{
    return depth_codes ? depth_table[rgb[at] >> 24] : depth[at];
}

// Three bytes of a strip pixel.
static inline void put_rgb(uint8_t *dst, uint32_t px)
{
    std::memcpy(dst, &px, 3);
}

// Four strip pixels as the twelve bytes of a frame row.
static inline void put_rgb4(uint8_t *dst, uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const uint32_t w[3] = {(p0 & 0xFFFFFFu) | p1 << 24, (p1 >> 8 & 0xFFFFu) | p2 << 16,
                           (p2 >> 16 & 0xFFu) | p3 << 8};
    std::memcpy(dst, w, 12);
#else
    put_rgb(dst, p0);
    put_rgb(dst + 3, p1);
    put_rgb(dst + 6, p2);
    put_rgb(dst + 9, p3);
#endif
}

// A row where row r lies below column i's count only for some columns:
// pixel i is moved where it does and left as it is elsewhere, without a
// branch per pixel.
static inline void flush_row_masked(uint8_t *dst, float *ddst, const uint32_t *src,
                                    const float *dsrc, size_t stride, int n, int r,
                                    const int *counts, bool with_depth)
{
    int i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; i + 4 <= n; i += 4) {
        const uint32_t *s = src + size_t(i) * stride;
        const uint32_t m0 = 0u - uint32_t(r < counts[i]), m1 = 0u - uint32_t(r < counts[i + 1]),
                       m2 = 0u - uint32_t(r < counts[i + 2]), m3 = 0u - uint32_t(r < counts[i + 3]);
        uint8_t *d = dst + 3 * i;
        uint32_t old[3], w[3], m[3];
        put_rgb4(reinterpret_cast<uint8_t *>(w), s[0], s[stride], s[2 * stride], s[3 * stride]);
        put_rgb4(reinterpret_cast<uint8_t *>(m), m0, m1, m2, m3);
        std::memcpy(old, d, 12);
        for (int k = 0; k < 3; k++)
            old[k] = (w[k] & m[k]) | (old[k] & ~m[k]);
        std::memcpy(d, old, 12);
    }
#endif
    for (; i < n; i++)
        if (r < counts[i])
            put_rgb(dst + 3 * i, src[size_t(i) * stride]);
    if (with_depth)
        for (i = 0; i < n; i++)
            ddst[i] = r < counts[i] ? depth_at(src, dsrc, size_t(i) * stride) : ddst[i];
}

// One row where every column is moved.
static inline void flush_row(uint8_t *dst, float *ddst, const uint32_t *src, const float *dsrc,
                             size_t stride, int n, bool with_depth)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const uint32_t *s = src + size_t(i) * stride;
        put_rgb4(dst + 3 * i, s[0], s[stride], s[2 * stride], s[3 * stride]);
    }
    for (; i < n; i++)
        put_rgb(dst + 3 * i, src[size_t(i) * stride]);
    if (with_depth)
        for (i = 0; i < n; i++)
            ddst[i] = depth_at(src, dsrc, size_t(i) * stride);
}

#if defined(__SSE2__)
// Four strip pixels as twelve bytes, in two overlapping 8-byte stores: the
// two bytes past the twelfth are written too (the caller's rows have room).
static inline void put_rgb4_wide(uint8_t *dst, __m128i pixels)
{
    const __m128i low24 = _mm_set1_epi64x(0xFFFFFF);
    const __m128i even = _mm_and_si128(pixels, low24);
    const __m128i odd = _mm_slli_epi64(_mm_and_si128(_mm_srli_epi64(pixels, 32), low24), 24);
    const __m128i six = _mm_or_si128(even, odd);  // six bytes in each half
    _mm_storel_epi64(reinterpret_cast<__m128i *>(dst), six);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(dst + 6), _mm_unpackhi_epi64(six, six));
}

// Four rows where every column is moved, into rows with at least two bytes
// to spare: 4 x 4 blocks turned in registers, so that each strip line is
// read once.
static inline void flush_four_rows(uint8_t *dst, float *ddst, size_t row_bytes, size_t row_floats,
                                   const uint32_t *src, const float *dsrc, size_t stride, int n,
                                   bool with_depth)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const size_t at = size_t(i) * stride;
        __m128i a0 = _mm_load_si128(reinterpret_cast<const __m128i *>(src + at));
        __m128i a1 = _mm_load_si128(reinterpret_cast<const __m128i *>(src + at + stride));
        __m128i a2 = _mm_load_si128(reinterpret_cast<const __m128i *>(src + at + 2 * stride));
        __m128i a3 = _mm_load_si128(reinterpret_cast<const __m128i *>(src + at + 3 * stride));
        const __m128i t0 = _mm_unpacklo_epi32(a0, a1), t1 = _mm_unpacklo_epi32(a2, a3);
        const __m128i t2 = _mm_unpackhi_epi32(a0, a1), t3 = _mm_unpackhi_epi32(a2, a3);
        const __m128i rows[4] = {_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1),
                                 _mm_unpacklo_epi64(t2, t3), _mm_unpackhi_epi64(t2, t3)};
        for (int k = 0; k < 4; k++)
            put_rgb4_wide(dst + k * row_bytes + 3 * i, rows[k]);
        if (with_depth && depth_codes) {
            for (int k = 0; k < 4; k++) {
                alignas(16) uint32_t codes[4];
                _mm_store_si128(reinterpret_cast<__m128i *>(codes), _mm_srli_epi32(rows[k], 24));
                for (int q = 0; q < 4; q++)
                    ddst[k * row_floats + size_t(i) + size_t(q)] = depth_table[codes[q]];
            }
        } else if (with_depth) {
            __m128 d0 = _mm_load_ps(dsrc + at), d1 = _mm_load_ps(dsrc + at + stride),
                   d2 = _mm_load_ps(dsrc + at + 2 * stride),
                   d3 = _mm_load_ps(dsrc + at + 3 * stride);
            _MM_TRANSPOSE4_PS(d0, d1, d2, d3);
            float *o = ddst + i;
            _mm_storeu_ps(o, d0);
            _mm_storeu_ps(o + row_floats, d1);
            _mm_storeu_ps(o + 2 * row_floats, d2);
            _mm_storeu_ps(o + 3 * row_floats, d3);
        }
    }
    for (; i < n; i++)
        for (int k = 0; k < 4; k++) {
            put_rgb(dst + k * row_bytes + 3 * i, src[size_t(i) * stride + k]);
            if (with_depth)
                ddst[k * row_floats + i] = depth_at(src, dsrc, size_t(i) * stride + k);
        }
}
#endif

// The step whose depth_table entry is, bit for bit, the depth of every one
// of the pre-fill's count rows (the last such step), or -1 if there is none.
static int sky_step_code(size_t count)
{
    if (count == 0)
        return 0;
    const size_t w = size_t(view_width);
    uint32_t sky, d;
    std::memcpy(&sky, depth_clear, 4);
    for (size_t r = 1; r < count; r++) {
        std::memcpy(&d, depth_clear + r * w, 4);
        if (d != sky)
            return -1;
    }
    for (int j = 255; j >= 0; j--) {
        std::memcpy(&d, depth_table + j, 4);
        if (d == sky)
            return j;
    }
    return -1;
}

void begin_strip_frame(bool with_depth, bool step_codes)
{
    depth_codes = STRIP_DEPTH_CODES || step_codes;
    const size_t w = size_t(view_width), h = size_t(view_height);
    const size_t row_bytes = 3 * w;
    bool rows_whole = sky_column && row_bytes > 0 && prefill_rgb_offset % row_bytes == 0 &&
                      prefill_rgb_bytes % row_bytes == 0;
    const size_t lo = rows_whole ? prefill_rgb_offset / row_bytes : 0;
    const size_t count = rows_whole ? prefill_rgb_bytes / row_bytes : 0;
    rows_whole =
        rows_whole && lo <= h && count <= h - lo &&
        (!with_depth || (prefill_depth_offset == lo * w && prefill_depth_count == count * w));
    // Sky pixels in the strip need a step whose depth is the sky's.
    const int sky_code = rows_whole && with_depth && depth_codes ? sky_step_code(count) : 0;
    if (!rows_whole || sky_code < 0) {
        prefill_frame(with_depth);
        sky_lo = sky_hi = view_height;
        return;
    }
    sky_lo = int(lo);
    sky_hi = int(lo + count);
    sky_with_depth = with_depth;
    // The pre-fill copies the sky image from its first row on; every row of
    // it is one colour.
    for (size_t r = lo; r < lo + count; r++) {
        const uint8_t *p = sky_rgb + (r - lo) * row_bytes;
        sky_column[r] = with_step_code(pack_rgb(p[0], p[1], p[2]), sky_code);
        if (with_depth)
            sky_depth_column[r] = depth_clear[(r - lo) * w];
    }
}

// Row r of the depth strip, where there is one.
static inline const float *depth_row(int r)
{
    return depth_codes ? nullptr : strip_depth + r;
}

// Rows from..to-1 of the frame, moved whole or masked by the counts.
static void flush_rows(int r, int end, int c0, int n, bool masked, bool with_depth)
{
    const size_t w = size_t(view_width), stride = strip_stride;
    const size_t row_bytes = 3 * w;
    uint8_t *dst = frame_rgb + 3 * (size_t(r) * w + size_t(c0));
    float *ddst = with_depth ? frame_depth + size_t(r) * w + size_t(c0) : nullptr;
    if (masked) {
        for (; r < end; r++, dst += row_bytes, ddst += with_depth ? w : 0)
            flush_row_masked(dst, ddst, strip_rgb + r, depth_row(r), stride, n, r, strip_rows,
                             with_depth);
        return;
    }
    if (march_table.flush_blocks) {
        const int done = march_table.flush_blocks(r, end, c0, n, with_depth, depth_codes);
        dst += size_t(done - r) * row_bytes;
        ddst += with_depth ? size_t(done - r) * w : 0;
        r = done;
    }
#if defined(__SSE2__)
    for (; r < end && (r & 3); r++, dst += row_bytes, ddst += with_depth ? w : 0)
        flush_row(dst, ddst, strip_rgb + r, depth_row(r), stride, n, with_depth);
    // Four rows turned into a small buffer, then copied into the frame a
    // whole row at a time: the frame's rows lie far apart, and four rows
    // written twelve bytes at a time keep too many of their lines waiting.
    // Rows of the buffer have room for the stores past their end.
    constexpr size_t BUF_BYTES = 3 * STRIP_COLUMNS + 16;
    alignas(64) uint8_t rgb_rows[4 * BUF_BYTES];
    alignas(64) float depth_rows[4 * STRIP_COLUMNS];
    for (; r + 4 <= end; r += 4, dst += 4 * row_bytes, ddst += with_depth ? 4 * w : 0) {
        flush_four_rows(rgb_rows, depth_rows, BUF_BYTES, STRIP_COLUMNS, strip_rgb + r,
                        depth_row(r), stride, n, with_depth);
        for (int k = 0; k < 4; k++) {
            std::memcpy(dst + size_t(k) * row_bytes, rgb_rows + k * BUF_BYTES, 3 * size_t(n));
            if (with_depth)
                std::memcpy(ddst + size_t(k) * w, depth_rows + k * STRIP_COLUMNS,
                            sizeof(float) * size_t(n));
        }
    }
#endif
    for (; r < end; r++, dst += row_bytes, ddst += with_depth ? w : 0)
        flush_row(dst, ddst, strip_rgb + r, depth_row(r), stride, n, with_depth);
}

// Rows r to end - 1 of the strip's columns all in their sky colour and depth.
// Sixteen pixels of a row's colour are 48 bytes, three whole vectors: they
// are made once per colour and stored straight into the frame row. A
// pattern of the strip's width built row by row and then copied took about
// 40 % of these rows' time; stored this way they took about a fifth less
// (density-1 flights at 1920 x 1080, both programs, against the march).
static void flush_sky_rows(int r, int end, int c0, int n, bool with_depth)
{
    if (march_table.sky_rows) {
        march_table.sky_rows(r, end, c0, n, sky_column, with_depth ? sky_depth_column : nullptr);
        return;
    }
    const size_t w = size_t(view_width);
    alignas(16) uint8_t pattern[48];
    bool made = false;
    uint32_t made_px = 0;
    for (; r < end; r++) {
        uint8_t *dst = frame_rgb + 3 * (size_t(r) * w + size_t(c0));
        const uint32_t px = sky_column[r];
        if (!made || px != made_px) {
            for (int i = 0; i < 16; i++)
                put_rgb(pattern + 3 * i, px);
            made = true;
            made_px = px;
        }
        int i = 0;
#if defined(__SSE2__)
        const __m128i v0 = _mm_load_si128(reinterpret_cast<const __m128i *>(pattern));
        const __m128i v1 = _mm_load_si128(reinterpret_cast<const __m128i *>(pattern + 16));
        const __m128i v2 = _mm_load_si128(reinterpret_cast<const __m128i *>(pattern + 32));
        for (; i + 16 <= n; i += 16) {
            uint8_t *d = dst + 3 * i;
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d), v0);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 16), v1);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 32), v2);
        }
#endif
        for (; i < n; i += 16)
            std::memcpy(dst + 3 * i, pattern, 3 * size_t(std::min(16, n - i)));
        if (with_depth) {
            float *d = frame_depth + size_t(r) * w + size_t(c0);
            i = 0;
#if defined(__SSE2__)
            // The compiler leaves a fill of floats as a loop of single
            // stores. Streaming stores, which need not read each line
            // first: no one reads the depth image before the frame's
            // upload. Against plain stores, depth flights of the fixed
            // program took about 5 % less (1920 x 1080); colour rows
            // written so did not change.
            const __m128 v = _mm_set1_ps(sky_depth_column[r]);
            for (; i < n && (reinterpret_cast<uintptr_t>(d + i) & 15); i++)
                d[i] = sky_depth_column[r];
            for (; i + 4 <= n; i += 4)
                _mm_stream_ps(d + i, v);
#endif
            for (; i < n; i++)
                d[i] = sky_depth_column[r];
        }
    }
}

void flush_strip(int c0, int n, bool with_depth)
{
    const size_t stride = strip_stride;
    const int rows = view_height;
    int low = rows, high = 0;
    for (int i = 0; i < n; i++) {
        const int count = std::min(std::max(strip_rows[i], 0), rows);
        low = std::min(low, count);
        high = std::max(high, count);
    }
    // Where the pre-fill's rows reach the top (as they always do but for
    // sizes set by hand), the rows above every column's count are sky
    // alone and are written as such; the strip holds the sky only below.
    const bool sky_to_top = sky_lo < sky_hi && sky_hi == rows;
    const int strip_sky_end = sky_to_top ? std::max(high, sky_lo) : sky_hi;
    for (int i = 0; i < n; i++) {
        // The sky above the column's own rows, where the pre-fill puts it.
        const int from = std::max(std::min(std::max(strip_rows[i], 0), rows), sky_lo);
        if (from < strip_sky_end) {
            std::memcpy(strip_rgb + size_t(i) * stride + from, sky_column + from,
                        size_t(strip_sky_end - from) * sizeof(uint32_t));
            if (with_depth && sky_with_depth && !depth_codes)
                std::memcpy(strip_depth + size_t(i) * stride + from, sky_depth_column + from,
                            size_t(strip_sky_end - from) * sizeof(float));
        }
    }
    const bool depth = with_depth && sky_with_depth;
    // Whole rows: below every column's count, and the sky rows (which the
    // pre-fill covers wherever the column did not paint). Masked rows: the
    // others up to the highest count.
    if (sky_to_top) {
        if (sky_lo <= low) {
            flush_rows(0, strip_sky_end, c0, n, false, with_depth);
        } else {
            flush_rows(0, low, c0, n, false, with_depth);
            flush_rows(low, std::min(sky_lo, high), c0, n, true, with_depth);
            flush_rows(sky_lo, strip_sky_end, c0, n, false, with_depth);
        }
        flush_sky_rows(strip_sky_end, rows, c0, n, depth);
    } else if (sky_lo >= sky_hi || sky_lo > low) {
        flush_rows(0, low, c0, n, false, with_depth);
        const int lo2 = sky_lo < sky_hi ? sky_lo : high;
        flush_rows(low, std::min(lo2, high), c0, n, true, with_depth);
        if (sky_lo < sky_hi) {
            flush_rows(sky_lo, sky_hi, c0, n, false, with_depth);
            flush_rows(sky_hi, std::max(high, sky_hi), c0, n, true, with_depth);
        }
    } else {
        const int whole = std::max(low, sky_hi);
        flush_rows(0, whole, c0, n, false, with_depth);
        flush_rows(whole, std::max(high, whole), c0, n, true, with_depth);
    }
#if defined(__SSE2__)
    // The streaming stores reach memory before anything else reads it.
    _mm_sfence();
#endif
}
