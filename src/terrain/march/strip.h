// The frame renderers' working strip: a few columns marched with unit stride
// into column-major storage, then moved into the row-major frame images.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "terrain/pixel.h"

// The fixed-point march takes at most 256 steps, and a step's depth is the
// same in every column: there a strip pixel carries its step in the spare
// byte, the move into the frame looks the depth up in depth_table, and
// strip_depth is not allocated. The float march's thousands of steps do
// not fit, and it keeps the depth strip; a float frame of density 1 (256
// steps) may carry step codes all the same.
#if defined(VOXEL_FIXED)
constexpr bool STRIP_DEPTH_CODES = true;
#else
constexpr bool STRIP_DEPTH_CODES = false;
#endif

// Columns per strip: about 3 MB of strip at a thousand rows (4 bytes a
// pixel with step codes, else 8). The move into the frame writes each
// frame row in runs of a strip's width, and on the machines measured
// longer runs were the faster, even against strips that stay in the
// second-level cache (bench/README.md, "Measured choices").
constexpr int STRIP_COLUMNS = STRIP_DEPTH_CODES ? 640 : 320;

// Pixels of strip column i start at i x strip_stride; a pixel is the three
// colour bytes and a spare byte. Each column has at least STRIP_SLACK
// spare pixels above the frame's top row (a paint block of sixteen from
// the top row, or from past it, stays in its column, and so does the move's
// last block of rows, which reads whole vectors of up to sixteen rows). There are strip_width columns
// (STRIP_COLUMNS, or the window's width where that is less, so that a
// narrow window's strip is no larger than its frame) and one more,
// scratch, column strip_width, written by marches that belong to no
// frame column.
constexpr size_t STRIP_SLACK = 16;
extern uint32_t *strip_rgb;
extern float *strip_depth;
extern size_t strip_stride;
extern int strip_width;
// Rows each strip column painted, from row 0 up.
extern int strip_rows[STRIP_COLUMNS];
// One float per frame row: the float march's ray slope of each row.
extern float *row_slopes;
// Sized with the view: allocate_strip always allocates afresh (zeroed),
// size_strip only where the view's size is not the strip's.
void allocate_strip();
void size_strip();
void release_strip();
// The strip is there and sized for the view as it is now, slack included.
bool strip_fits_view();

// Columns per strip where each is reported as it is done: the browser's GL
// works on one strip while the next is drawn, and narrower strips leave it
// less to do after the last.
constexpr int REPORTED_STRIP_COLUMNS = 128;
static_assert(REPORTED_STRIP_COLUMNS <= STRIP_COLUMNS && REPORTED_STRIP_COLUMNS % 16 == 0,
              "a reported strip fits the strip, in whole groups of lanes");

// Told of each strip once it is in the frame, during render_terrain.
extern void (*strip_columns_done)(int c0, int n, bool with_depth);

// The frame in the lanes of the target Highway chose (frame_record.cpp,
// frame_record_fixed.cpp): false, with nothing drawn, where they cannot hold it.
bool draw_in_lanes(bool with_depth, bool bilinear);

// The small helpers of these headers are static: each translation unit
// keeps its own copies, and one built for a vector target and shared with
// the others could run that target's instructions on any processor.

// A strip pixel with step j in its spare byte, which stands for the step's
// depth in frames begun with step codes.
static inline uint32_t with_step_code(uint32_t px, int j)
{
    return px | uint32_t(j) << 24;
}

// What one frame's move needs of its pre-fill and its pixels, found by
// begin_strip_frame: frame rows [sky_lo, sky_hi) take the pre-fill's sky
// (strip_sky_column and strip_sky_depth_column, by frame row), empty where
// the pre-fill was run whole and the move adds no sky; codes: the strip
// pixels carry their steps, no depth strip is written, and the move looks
// each depth up in depth_table.
struct strip_frame {
    int sky_lo, sky_hi;
    bool sky_with_depth;
    bool codes;
};

// Frame rows' sky colour (with its step code) and depth, sized with the strip.
extern uint32_t *strip_sky_column;
extern float *strip_sky_depth_column;

// Whether a frame's strip pixels carry their steps, at a march of the given
// width. At density 1 a float step fits the spare byte and no depth strip
// is written or read; that pays where the move turns blocks (eight lanes
// and more), see bench/README.md.
static inline bool strip_step_codes(int lanes, bool with_depth, bool checked, int detail)
{
    return STRIP_DEPTH_CODES || (with_depth && !checked && detail == 1 && lanes >= 8);
}

// Takes the place of prefill_frame for a frame drawn through the strip: the
// sky rows the pre-fill would copy are written by the move instead, each
// frame pixel once. Where the pre-fill's blocks are not whole rows of the
// frame it runs prefill_frame itself and the move adds no sky.
// step_codes: the frame's strip pixels carry their steps (always so where
// STRIP_DEPTH_CODES holds).
strip_frame begin_strip_frame(bool with_depth, bool step_codes);

// Moves strip columns 0 to n - 1 into frame columns c0 to c0 + n - 1: rows
// 0 to strip_rows[i] - 1 from the strip, the rows above them that the
// pre-fill covers in their sky colour (and depth), and every other row left
// as it is, exactly as the pre-fill and a renderer writing the frame
// directly leave them. The march calls the move of its own target
// directly; this entry, at the target Highway chooses, is the tests' and
// the benchmarks'.
void flush_strip(const strip_frame &s, int c0, int n, bool with_depth);
