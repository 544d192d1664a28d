// The working strip of the frame renderers: its storage, and each frame's
// sky rows as the move into the frame (strip_move.cpp) writes them.
#include "terrain/march/strip.h"
#include "terrain/frame.h"
#include "terrain/terrain.h"
#include "state/state.h"
#include <algorithm>
#include <new>

uint32_t *strip_rgb = nullptr;
float *strip_depth = nullptr;
size_t strip_stride = 0;
int strip_width = 0;
void (*strip_columns_done)(int, int, bool) = nullptr;
int strip_rows[STRIP_COLUMNS];
float *row_slopes = nullptr;

uint32_t *strip_sky_column = nullptr;
float *strip_sky_depth_column = nullptr;

void release_strip()
{
    delete_on_lines(strip_rgb);
    delete_on_lines(strip_depth);
    delete[] row_slopes;
    delete[] strip_sky_column;
    delete[] strip_sky_depth_column;
    strip_sky_column = nullptr;
    strip_sky_depth_column = nullptr;
    strip_rgb = nullptr;
    strip_depth = nullptr;
    row_slopes = nullptr;
    strip_stride = 0;
    strip_width = 0;
}

// Columns start on a cache line, an odd number of lines apart, so that
// the move's block of columns falls in different cache sets.
static size_t stride_for_view()
{
    return ((size_t(view_height) + STRIP_SLACK + 15) & ~size_t(15)) | 16;
}

// At most STRIP_COLUMNS + 1 columns of view_height + 40 pixels: the byte
// counts stay far inside size_t for any int height.
void allocate_strip()
{
    release_strip();
    if (view_width <= 0 || view_height <= 0)
        return;
    strip_stride = stride_for_view();
    strip_width = std::min(view_width, STRIP_COLUMNS);
    const size_t pixels = strip_stride * size_t(strip_width + 1);
    strip_rgb = new_on_lines<uint32_t>(pixels);
    if (!STRIP_DEPTH_CODES)
        strip_depth = new_on_lines<float>(pixels);
    row_slopes = new (std::nothrow) float[strip_stride];
    strip_sky_column = new (std::nothrow) uint32_t[strip_stride];
    strip_sky_depth_column = new (std::nothrow) float[strip_stride];
    if (!strip_rgb || (!STRIP_DEPTH_CODES && !strip_depth) || !row_slopes || !strip_sky_column ||
        !strip_sky_depth_column)
        storage_failed();
    std::fill_n(row_slopes, strip_stride, 0.0f);
    // The move's last block of a column's rows reads whole vectors past the
    // rows it writes (inside the slack): they hold values, never garbage.
    std::fill_n(strip_rgb, pixels, 0u);
    if (strip_depth)
        std::fill_n(strip_depth, pixels, 0.0f);
}

bool strip_fits_view()
{
    return strip_rgb && strip_stride >= size_t(view_height) + STRIP_SLACK &&
           strip_width == std::min(view_width, STRIP_COLUMNS);
}

void size_strip()
{
    if (!strip_rgb || view_width <= 0 || view_height <= 0 || strip_stride != stride_for_view() ||
        strip_width != std::min(view_width, STRIP_COLUMNS))
        allocate_strip();
}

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

strip_frame begin_strip_frame(bool with_depth, bool step_codes)
{
    const bool codes = STRIP_DEPTH_CODES || step_codes;
    const size_t w = size_t(view_width), h = size_t(view_height);
    const size_t row_bytes = 3 * w;
    bool rows_whole = strip_sky_column && row_bytes > 0 && prefill_rgb_offset % row_bytes == 0 &&
                      prefill_rgb_bytes % row_bytes == 0;
    const size_t lo = rows_whole ? prefill_rgb_offset / row_bytes : 0;
    const size_t count = rows_whole ? prefill_rgb_bytes / row_bytes : 0;
    rows_whole =
        rows_whole && lo <= h && count <= h - lo &&
        (!with_depth || (prefill_depth_offset == lo * w && prefill_depth_count == count * w));
    // Sky pixels in the strip need a step whose depth is the sky's.
    const int sky_code = rows_whole && with_depth && codes ? sky_step_code(count) : 0;
    if (!rows_whole || sky_code < 0) {
        prefill_frame(with_depth);
        return {view_height, view_height, false, codes};
    }
    // The pre-fill copies the sky image from its first row on; every row of
    // it is one colour.
    for (size_t r = lo; r < lo + count; r++) {
        const uint8_t *p = sky_rgb + (r - lo) * row_bytes;
        strip_sky_column[r] = with_step_code(pack_rgb(p[0], p[1], p[2]), sky_code);
        if (with_depth)
            strip_sky_depth_column[r] = depth_clear[(r - lo) * w];
    }
    return {int(lo), int(lo + count), with_depth, codes};
}
