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
};

extern march_entries march_table;

// The lanes of the march at the target Highway chooses now: its vector
// width in floats (16 at AVX3, 8 at AVX2, 4 at SSE4 and NEON, 1 at SCALAR).
int target_march_lanes();
// by_columns: the column renderers, the one-lane path; else the march at
// the target Highway chooses now. Made at start for the target; the tests
// and benchmarks that pick a target select again after it.
void select_march(bool by_columns);

