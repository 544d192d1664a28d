// The fixed-point program's frame renderer, the plain part: the record
// every column shares, built when the view changes and
// completed at each frame's start, and the maps' packed cells; the lanes
// run in render_strips_fixed.cpp.
#include "terrain/march/march.h"
#include "terrain/march/march_frame_fixed.h"
#include "terrain/march/march_weights.h"
#include "terrain/march/step_ranges.h"
#include "terrain/march/strip.h"
#include "terrain/frame.h"
#include "terrain/terrain.h"
#include "state/state.h"
#include <cstring>

void march_in_lanes(const march_frame_fixed &f);  // render_strips_fixed.cpp

namespace {
march_frame_fixed record;
void record_complete(bool with_depth, bool bilinear);
bool lanes_fit(int horizon);
}  // namespace

// Rays whose heights leave the lanes' 32 bits are left to the column
// renderers.
bool draw_in_lanes(bool with_depth, bool bilinear)
{
    if (!lanes_fit(horizon_row))
        return false;
    record_complete(with_depth, bilinear);
    march_in_lanes(record);
    return true;
}

namespace {

int32_t step_sums[256];
step_divisor divisors[256];
uint16_t cell_pairs[512 * 512];
bool pairs_ready = false;
int32_t cell_words[512 * 512];
uint32_t palette[256];
// The packed palette cell_words were built with.
uint32_t words_palette[256];

void build_cell_words()
{
    std::memcpy(words_palette, palette, sizeof words_palette);
    for (int i = 0; i < 512 * 512; i++)
        cell_words[i] = int32_t(palette[cell_pairs[i] >> 8] | uint32_t(cell_pairs[i] & 0xFF) << 24);
}

// The palette packed afresh (it is written outside the terrain too), and
// the cell words after it where it changed.
void record_complete(bool with_depth, bool bilinear)
{
    march_frame_fixed &f = record;
    f.rows = view_height;
    f.heights = height_map;
    f.colours = color_map;
    pack_march_palette(palette);
    if (pairs_ready && std::memcmp(words_palette, palette, sizeof words_palette) != 0)
        build_cell_words();
    f.palette = palette;
    f.pairs = cell_pairs;
    f.words = cell_words;
    f.pairs_ready = pairs_ready;
    f.with_depth = with_depth;
    f.bilinear = bilinear;
}

// The march's ray heights are 64-bit; in 32-bit lanes they are the same
// numbers as long as every ray height and slope of the frame fits: at most
// |eye| + 257 (|horizon| + rows) height steps from zero.
bool lanes_fit(int horizon)
{
    const int64_t span = (int64_t(horizon < 0 ? -int64_t(horizon) : horizon) + view_height) * 257;
    const int64_t step = height_step < 0 ? -int64_t(height_step) : height_step;
    const int64_t eye = eye_height_fixed < 0 ? -int64_t(eye_height_fixed) : eye_height_fixed;
    return eye + span * step < (int64_t(1) << 30);
}

}  // namespace

// magic = ceil(2^(31 + l) / s) with 2^l the least power of two not below
// s: then magic x s exceeds 2^(31 + l) by less than 2^l, which keeps
// every quotient of a 31-bit n exact, and magic stays below 2^32.
step_divisor divisor_of(uint32_t s)
{
    int l = 0;
    while (l < 31 && (uint64_t(1) << l) < s)
        l++;
    const uint64_t power = uint64_t(1) << (31 + l);
    return {uint32_t((power + s - 1) / s), 31 + l};
}

void march_view_changed()
{
    size_strip();
    march_frame_fixed &f = record;
    // Wrapping adds, as the march's own int32 sum would be if it could
    // overflow (the view set-up keeps 256 height steps within range).
    uint32_t sum = 0;
    for (int j = 0; j < 256; j++) {
        sum += uint32_t(height_step);
        step_sums[j] = int32_t(sum);
        divisors[j] = int32_t(sum) > 0 ? divisor_of(sum) : step_divisor{0, 31};
    }
    f.height_step = height_step;
    f.sums = step_sums;
    f.divisors = divisors;
    set_step_ranges(f, step_sums, 256);
    const march_weights &w = build_march_weights();
    f.quads_8 = w.quads_8;
    f.quads_4 = w.quads_4;
}

// Only here: the march reads the pairs without asking whether the maps
// changed since.
void march_maps_changed()
{
    pairs_ready = false;
    for (int i = 0; i < 512 * 512; i++) {
        const uint32_t h = uint32_t(height_map[i]);
        if (h & ~0xFF0000u)
            return;
        cell_pairs[i] = uint16_t(h >> 16 | uint32_t(color_map[i]) << 8);
    }
    pairs_ready = true;
    pack_march_palette(palette);
    build_cell_words();
}

void march_release() { release_strip(); }
