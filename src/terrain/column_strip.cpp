// The working strip of the frame renderers and its move into the frame
// images: one pass per strip, row by row, each row a short contiguous write.
#include "column_strip.h"
#include "frame.h"
#include "terrain.h"
#include "shell/shell.h"
#include <algorithm>
#include <new>

uint32_t *strip_rgb = nullptr;
float *strip_depth = nullptr;
size_t strip_stride = 0;
int strip_rows[STRIP_COLUMNS];
float *row_slopes = nullptr;
unsigned strip_generation = 0;

void release_strip()
{
    delete[] strip_rgb;
    delete[] strip_depth;
    delete[] row_slopes;
    strip_rgb = nullptr;
    strip_depth = nullptr;
    row_slopes = nullptr;
    strip_stride = 0;
}

// The frame images' own size check has already passed: view_height columns
// of 8 bytes, STRIP_COLUMNS of them, fit.
void allocate_strip()
{
    release_strip();
    strip_generation++;
    if (view_width <= 0 || view_height <= 0)
        return;
    // Columns start on a cache line.
    strip_stride = (size_t(view_height) + STRIP_SLACK + 15) & ~size_t(15);
    strip_rgb = new (std::nothrow) uint32_t[strip_stride * (STRIP_COLUMNS + 1)];
    strip_depth = new (std::nothrow) float[strip_stride * (STRIP_COLUMNS + 1)];
    row_slopes = new (std::nothrow) float[strip_stride];
    if (!strip_rgb || !strip_depth || !row_slopes)
        storage_failed();
}

// Three bytes of a strip pixel.
static inline void put_rgb(uint8_t *dst, uint32_t px)
{
    std::memcpy(dst, &px, 3);
}

// One frame row of n strip columns: four pixels at a time as three words
// where the byte order allows it.
static inline void flush_row_rgb(uint8_t *dst, const uint32_t *src, size_t stride, int n)
{
    int i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; i + 4 <= n; i += 4) {
        const uint32_t p0 = src[0], p1 = src[stride], p2 = src[2 * stride], p3 = src[3 * stride];
        const uint32_t w[3] = {(p0 & 0xFFFFFFu) | p1 << 24, (p1 >> 8 & 0xFFFFu) | p2 << 16,
                               (p2 >> 16 & 0xFFu) | p3 << 8};
        std::memcpy(dst, w, 12);
        dst += 12;
        src += 4 * stride;
    }
#endif
    for (; i < n; i++) {
        put_rgb(dst, *src);
        dst += 3;
        src += stride;
    }
}

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A whole strip row of STRIP_COLUMNS pixels whose frame bytes start on a
// cache line: written with streaming stores, so the frame's lines are not
// read in before they are overwritten.
static inline bool flush_row_rgb_streamed(uint8_t *dst, const uint32_t *src, size_t stride, int n)
{
#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (n != STRIP_COLUMNS || (reinterpret_cast<uintptr_t>(dst) & 63) != 0)
        return false;
    alignas(64) uint8_t row[3 * STRIP_COLUMNS];
    flush_row_rgb(row, src, stride, n);
    for (int b = 0; b < 3 * STRIP_COLUMNS; b += 16)
        _mm_stream_si128(reinterpret_cast<__m128i *>(dst + b),
                         _mm_load_si128(reinterpret_cast<const __m128i *>(row + b)));
    return true;
#else
    (void)dst, (void)src, (void)stride, (void)n;
    return false;
#endif
}

static inline bool flush_row_depth_streamed(float *dst, const float *src, size_t stride, int n)
{
#if defined(__SSE2__)
    if (n != STRIP_COLUMNS || (reinterpret_cast<uintptr_t>(dst) & 63) != 0)
        return false;
    for (int i = 0; i < STRIP_COLUMNS; i += 4)
        _mm_stream_ps(dst + i, _mm_setr_ps(src[i * stride], src[(i + 1) * stride],
                                           src[(i + 2) * stride], src[(i + 3) * stride]));
    return true;
#else
    (void)dst, (void)src, (void)stride, (void)n;
    return false;
#endif
}

static inline void flush_row_depth(float *dst, const float *src, size_t stride, int n)
{
    for (int i = 0; i < n; i++)
        dst[i] = src[i * stride];
}

void flush_strip(int c0, int n, bool with_depth)
{
    const size_t w = size_t(view_width);
    const size_t stride = strip_stride;
    int low = strip_rows[0], high = strip_rows[0];
    for (int i = 1; i < n; i++) {
        low = std::min(low, strip_rows[i]);
        high = std::max(high, strip_rows[i]);
    }
    // Rows every column painted: whole strip rows.
    for (int r = 0; r < low; r++) {
        uint8_t *rgb_row = frame_rgb + 3 * (size_t(r) * w + size_t(c0));
        if (!flush_row_rgb_streamed(rgb_row, strip_rgb + r, stride, n))
            flush_row_rgb(rgb_row, strip_rgb + r, stride, n);
        if (with_depth) {
            float *depth_row = frame_depth + size_t(r) * w + size_t(c0);
            if (!flush_row_depth_streamed(depth_row, strip_depth + r, stride, n))
                flush_row_depth(depth_row, strip_depth + r, stride, n);
        }
    }
#if defined(__SSE2__)
    _mm_sfence();
#endif
    // The ragged top: pixel by pixel, each column to its own count.
    for (int r = low; r < high; r++)
        for (int i = 0; i < n; i++) {
            if (r >= strip_rows[i])
                continue;
            const size_t at = size_t(r) * w + size_t(c0 + i);
            put_rgb(frame_rgb + 3 * at, strip_rgb[size_t(i) * stride + size_t(r)]);
            if (with_depth)
                frame_depth[at] = strip_depth[size_t(i) * stride + size_t(r)];
        }
}
