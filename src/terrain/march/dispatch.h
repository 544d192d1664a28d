// The one choice of lane width for the frame renderer: made once at start
// from the processor, kept in one table of entry points that callers use.
#pragma once
#include <cstdint>

// What a frame is drawn as: the depth image too, the near-field bands, a map
// wrapped by mask (float program), and strip pixels carrying their steps in
// place of a depth strip (float program at density 1).
struct march_mode {
    bool with_depth, bilinear, by_mask, step_codes;
};

// Entry points of one lane width. lanes 1: the column renderers draw the
// frame and nothing here is set; 4: SSE2, part of every x86-64 processor;
// 8: AVX2, only where the processor has it; 16: AVX-512 (F, BW, DQ and VL)
// for the plain steps and the move, the eight AVX2 lanes for the bands.
struct march_entries {
    int lanes;
    // Every strip of the frame marched in groups of eight or sixteen lanes
    // (null below eight lanes).
    void (*render_wide)(const march_mode &mode);
};

extern march_entries march_table;

// The widest lanes this processor runs (16, 8, 4 or 1).
int widest_march_lanes();
// Fills march_table for lanes 1, 4, 8 or 16; false (and the table unchanged)
// where the processor or the build has no such lanes. Run at start with
// the widest; the tests pick each width in turn.
bool select_march_lanes(int lanes);

// The eight-lane entry points, from translation units built for AVX2: only
// these pointers lead there, and only select_march_lanes reads them.
extern void (*const render_wide_avx2)(const march_mode &mode);
// The sixteen-lane entries, from translation units built for AVX-512.
extern void (*const render_wide_avx512)(const march_mode &mode);
