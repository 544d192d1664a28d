// The frame renderer's one choice: the column renderers (one lane, the
// readable and checked path) or the lanes of the Highway target chosen for
// this processor. The marches are reached through HWY_DYNAMIC_DISPATCH, so
// hwy::SetSupportedTargetsForTest moves every one of them to its target.
#pragma once
#include <cstdint>

// What a frame is drawn as: the depth image too, the near-field bands, a map
// wrapped by mask (float program), strip pixels carrying their steps in
// place of a depth strip, and rays that may leave int range (float
// program: the checked march).
struct march_mode {
    bool with_depth, bilinear, by_mask, step_codes, checked;
};

struct march_entries {
    // The column renderers draw the frame.
    bool by_columns;
    // Until the strip's move is one Highway source: its AVX2 and AVX-512
    // blocks, taken where the chosen target is that wide (null otherwise).
    // Moves whole blocks of eight rows (sixteen where they fit, at sixteen
    // lanes) of the strip into the frame from row r on; returns the first
    // row not moved.
    int (*flush_blocks)(int r, int end, int c0, int n, bool with_depth, bool step_codes);
    // Rows r to end - 1 of n frame columns from c0 in the colours (and,
    // with depths, the depths) given by row.
    void (*sky_rows)(int r, int end, int c0, int n, const uint32_t *colours, const float *depths);
};

extern march_entries march_table;

// The lanes of the march at the target Highway chooses now: its vector
// width in floats (16 at AVX3, 8 at AVX2, 4 at SSE4 and NEON, 1 at SCALAR).
int target_march_lanes();
// by_columns: the column renderers, the one-lane path; else the march at
// the target Highway chooses now. Made at start for the target; the tests
// and benchmarks that pick a target select again after it.
void select_march(bool by_columns);

// The strip's AVX2 and AVX-512 entries, from translation units built for
// them: only these pointers lead there, and only select_march reads
// them.
extern int (*const flush_blocks_avx2)(int r, int end, int c0, int n, bool with_depth,
                                     bool step_codes);
extern int (*const flush_blocks_avx512)(int r, int end, int c0, int n, bool with_depth,
                                       bool step_codes);
extern void (*const sky_rows_avx512)(int r, int end, int c0, int n, const uint32_t *colours,
                                     const float *depths);
