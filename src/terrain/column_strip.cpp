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

// A row of the ragged top: pixel i is moved where row r lies below column
// i's count and left as it is elsewhere, without a branch per pixel.
static inline void flush_row_rgb_masked(uint8_t *dst, const uint32_t *src, size_t stride, int n,
                                        int r, const int *counts)
{
    int i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    for (; i + 4 <= n; i += 4) {
        const uint32_t p0 = src[0], p1 = src[stride], p2 = src[2 * stride], p3 = src[3 * stride];
        const uint32_t m0 = 0u - uint32_t(r < counts[i]), m1 = 0u - uint32_t(r < counts[i + 1]),
                       m2 = 0u - uint32_t(r < counts[i + 2]), m3 = 0u - uint32_t(r < counts[i + 3]);
        const uint32_t w[3] = {(p0 & 0xFFFFFFu) | p1 << 24, (p1 >> 8 & 0xFFFFu) | p2 << 16,
                               (p2 >> 16 & 0xFFu) | p3 << 8};
        const uint32_t m[3] = {(m0 & 0xFFFFFFu) | m1 << 24, (m1 >> 8 & 0xFFFFu) | m2 << 16,
                               (m2 >> 16 & 0xFFu) | m3 << 8};
        uint32_t old[3];
        std::memcpy(old, dst, 12);
        for (int k = 0; k < 3; k++)
            old[k] = (w[k] & m[k]) | (old[k] & ~m[k]);
        std::memcpy(dst, old, 12);
        dst += 12;
        src += 4 * stride;
    }
#endif
    for (; i < n; i++) {
        if (r < counts[i])
            put_rgb(dst, *src);
        dst += 3;
        src += stride;
    }
}

static inline void flush_row_depth_masked(float *dst, const float *src, size_t stride, int n, int r,
                                          const int *counts)
{
    for (int i = 0; i < n; i++)
        dst[i] = r < counts[i] ? src[i * stride] : dst[i];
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
    // Rows every column painted: whole strip rows. The frame's rows lie far
    // apart; their lines are asked for a few rows ahead of the writes.
    constexpr int AHEAD = 8;
    for (int r = 0; r < low; r++) {
        if (r + AHEAD < high) {
            const uint8_t *next = frame_rgb + 3 * (size_t(r + AHEAD) * w + size_t(c0));
            for (int b = 0; b < 3 * n; b += 64)
                __builtin_prefetch(next + b, 1);
            __builtin_prefetch(next + 3 * n - 1, 1);
            if (with_depth) {
                const float *d = frame_depth + size_t(r + AHEAD) * w + size_t(c0);
                for (int b = 0; b < n; b += 16)
                    __builtin_prefetch(d + b, 1);
                __builtin_prefetch(d + n - 1, 1);
            }
        }
        flush_row_rgb(frame_rgb + 3 * (size_t(r) * w + size_t(c0)), strip_rgb + r, stride, n);
        if (with_depth)
            flush_row_depth(frame_depth + size_t(r) * w + size_t(c0), strip_depth + r, stride, n);
    }
    // The ragged top: each column to its own count.
    for (int r = low; r < high; r++) {
        flush_row_rgb_masked(frame_rgb + 3 * (size_t(r) * w + size_t(c0)), strip_rgb + r, stride, n,
                             r, strip_rows);
        if (with_depth)
            flush_row_depth_masked(frame_depth + size_t(r) * w + size_t(c0), strip_depth + r, stride,
                                   n, r, strip_rows);
    }
}

uint32_t march_palette[256];
static uint8_t last_palette[3][256];
static bool palette_known = false;

void prepare_palette()
{
    if (palette_known && std::memcmp(last_palette[0], palette_r, 256) == 0 &&
        std::memcmp(last_palette[1], palette_g, 256) == 0 &&
        std::memcmp(last_palette[2], palette_b, 256) == 0)
        return;
    for (int k = 0; k < 256; k++)
        march_palette[k] = pack_rgb(palette_r[k], palette_g[k], palette_b[k]);
    std::memcpy(last_palette[0], palette_r, 256);
    std::memcpy(last_palette[1], palette_g, 256);
    std::memcpy(last_palette[2], palette_b, 256);
    palette_known = true;
}

void copy_weights(float *to, float **table, int n)
{
    for (int p = 0; p < n; p++)
        for (int q = 0; q < n; q++)
            to[p * n + q] = table ? table[p][q] : 0.0f;
}
