// The fixed-point frame renderer: the shared march values once per frame,
// then every column marched into the strip and moved into the frame.
#include "terrain/column_frame.h"
#include "terrain/fixed/march_lanes_fixed_avx2.h"
#include "terrain/lane_start.h"
#include "terrain/frame.h"
#include <cstring>

// Turns the view state into a finished frame by marching columns of terrain into a strip, a few
// columns at a time, and flushing each strip into the frame. render_terrain is the entry: it rules
// out frames that cannot be marched, then fills the shared march values, then picks one of three
// strip loops, from eight lanes down to single columns. The loops read march and its tables
// without computing them, so prepare_march has to run first. The step counts and cell pairs
// outlive a frame and are rebuilt only when their inputs no longer match.
march_frame march;
bool march_allow_wide_lanes = true;
int32_t march_step_sums[MARCH_STEPS];
float march_weights_8[64];
float march_weights_4[16];
uint16_t march_cell_pairs[512 * 512];
bool march_pairs_ready = false;

namespace {

// The inputs that the step counts and sums depend on. Comparing by memcmp works because four
// int32_t members leave no padding; a member that introduced padding could make equal keys differ.
struct step_key {
    int32_t height_step, march_limit, limits[2];
    bool operator==(const step_key &o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};
step_key last_steps;
// Keeps the zeroed last_steps from matching a first frame whose inputs happen to be all zero.
bool steps_known = false;

// The step_sum a column holds when it tests whether to take step j, which is the sum after step j
// - 1, and 0 for the first.
int32_t sum_before(int j) { return j == 0 ? 0 : march_step_sums[j - 1]; }

// Finds once the step counts that each column would otherwise find by testing its own sum. An
// early return relies on march still holding the counts of the last call, so nothing else may
// overwrite them.
void prepare_steps()
{
    const step_key key{height_step, march_limit, {band_limits[0], band_limits[1]}};
    if (steps_known && key == last_steps)
        return;
    // Wrapping adds, as the march's own int32 sum would be if it could
    // overflow (the view set-up keeps 256 height steps within range).
    uint32_t sum = 0;
    for (int j = 0; j < MARCH_STEPS; j++) {
        sum += uint32_t(height_step);
        march_step_sums[j] = int32_t(sum);
    }
    int j = 0;
    while (j < MARCH_STEPS && sum_before(j) < march_limit)
        j++;
    march.plain_end = j;
    j = 0;
    // The test uses the sum before the step, so the step that crosses the limit still belongs to
    // the band: with a height_step of 100 and a limit of 250, the sums before are 0, 100, 200 and
    // 300, and near_end is 3.
    while (j < MARCH_STEPS && band_limits[0] > sum_before(j))
        j++;
    march.near_end = j;
    // j carries on from near_end, so the ranges never overlap, and a second limit no greater than
    // the first leaves the middle band empty.
    while (j < MARCH_STEPS && band_limits[1] > sum_before(j))
        j++;
    march.middle_end = j;
    while (j < MARCH_STEPS && sum_before(j) < march_limit)
        j++;
    march.end = j;
    last_steps = key;
    steps_known = true;
}

template <bool WITH_DEPTH, bool BANDS>
void render_strips_by_column()
{
    const size_t stride = strip_stride;
    ray_step_t dx = first_ray_dx;
    ray_step_t dy = first_ray_dy;
    for (int c0 = 0; c0 < view_width; c0 += STRIP_COLUMNS) {
        const int n = view_width - c0 < STRIP_COLUMNS ? view_width - c0 : STRIP_COLUMNS;
        for (int i = 0; i < n; i++) {
            // Each column is one contiguous run of the strip, stride pixels from its neighbour.
            strip_out out{strip_rgb + size_t(i) * stride};
            strip_rows[i] = BANDS ? march_banded_column<WITH_DEPTH>(out, horizon_row, dx, dy)
                                  : march_plain_column<WITH_DEPTH>(out, horizon_row, dx, dy);
            // The ray is stepped by addition from column to column, so columns must be taken in
            // order from the first.
            dx = add_ray_step(dx, column_ray_ddx);
            dy = add_ray_step(dy, column_ray_ddy);
        }
        flush_strip(c0, n, WITH_DEPTH);
    }
}

// Each group of LANES columns through the whole march together.
template <bool WITH_DEPTH, bool BANDS>
void render_strips()
{
    ray_step_t dx = first_ray_dx;
    ray_step_t dy = first_ray_dy;
    for (int c0 = 0; c0 < view_width; c0 += STRIP_COLUMNS) {
        const int n = view_width - c0 < STRIP_COLUMNS ? view_width - c0 : STRIP_COLUMNS;
        for (int i0 = 0; i0 < n; i0 += LANES) {
            lane_group g;
            start_lane_groups<LANES>(&g, 1, i0, n, dx, dy);
            // The bands in lanes too: steps 0 to near_end - 1 and on to
            // middle_end - 1, then plain sampling to the march's end.
            if (BANDS)
                march_lanes(g, horizon_row, 0, march.near_end, march.middle_end, march.end);
            else
                march_lanes(g, horizon_row, 0, 0, 0, march.plain_end);
            // The last group may have more lanes than columns remain; the surplus lanes are
            // marched but their row counts are dropped.
            for (int k = 0; k < LANES && i0 + k < n; k++)
                strip_rows[i0 + k] = g.complete[k] ? march.rows : march.rows - g.m[k].left;
        }
        flush_strip(c0, n, WITH_DEPTH);
    }
}

// Where the processor has them: groups of twice LANES columns through the
// whole march in eight lanes.
template <bool WITH_DEPTH, bool BANDS>
void render_strips_wide()
{
    ray_step_t dx = first_ray_dx;
    ray_step_t dy = first_ray_dy;
    for (int c0 = 0; c0 < view_width; c0 += STRIP_COLUMNS) {
        const int n = view_width - c0 < STRIP_COLUMNS ? view_width - c0 : STRIP_COLUMNS;
        for (int i0 = 0; i0 < n; i0 += 2 * LANES) {
            lane_group g[2];
            start_lane_groups<LANES>(g, 2, i0, n, dx, dy);
            if (BANDS)
                march_wide_lanes<true>(g[0], g[1], horizon_row, 0, march.near_end, march.middle_end,
                                       march.end);
            else
                march_wide_lanes<false>(g[0], g[1], horizon_row, 0, 0, 0, march.plain_end);
            for (int k = 0; k < 2 * LANES && i0 + k < n; k++) {
                // k runs over both groups: with LANES at 4, k = 5 is lane 1 of g[1].
                const lane_group &gk = g[k / LANES];
                strip_rows[i0 + k] =
                    gk.complete[k % LANES] ? march.rows : march.rows - gk.m[k % LANES].left;
            }
        }
        flush_strip(c0, n, WITH_DEPTH);
    }
}

template <bool WITH_DEPTH, bool BANDS>
void render_mode()
{
    // lanes_fit reads march, so this choice is valid only after prepare_march. A frame whose ray
    // heights could outgrow 32 bits goes to the column loop, whose ray is 64-bit.
    if (MARCH_HAS_LANES && wide_lanes_available() && lanes_fit(horizon_row))
        render_strips_wide<WITH_DEPTH, BANDS>();
    else if (MARCH_HAS_LANES && lanes_fit(horizon_row))
        render_strips<WITH_DEPTH, BANDS>();
    else
        render_strips_by_column<WITH_DEPTH, BANDS>();
}

}  // namespace

#if defined(VOXEL_WIDE_LANES)
// Whether the pairs are those of the maps, eight cells at a time.
[[gnu::target("avx2")]] static bool cell_pairs_agree()
{
    const int32_t *heights = march.heights;
    const uint8_t *colours = march.colours;
    __m256i differ = _mm256_setzero_si256();
    for (int i = 0; i < 512 * 512; i += 8) {
        const __m256i h = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(heights + i));
        const __m256i k = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(colours + i)));
        const __m256i p = _mm256_cvtepu16_epi32(
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(march_cell_pairs + i)));
        // Undoes the packing for comparison: a pair of 0x2A07 gives height 0x070000 and colour
        // 0x2A.
        const __m256i ph = _mm256_slli_epi32(_mm256_and_si256(p, _mm256_set1_epi32(0xFF)), 16);
        const __m256i pk = _mm256_srli_epi32(p, 8);
        differ = _mm256_or_si256(differ, _mm256_or_si256(_mm256_xor_si256(h, ph),
                                                         _mm256_xor_si256(k, pk)));
    }
    return _mm256_testz_si256(differ, differ);
}
#endif

void prepare_cell_pairs()
{
#if defined(VOXEL_WIDE_LANES)
    if (march_pairs_ready && cell_pairs_agree())
        return;
    const int32_t *heights = march.heights;
    const uint8_t *colours = march.colours;
    for (int i = 0; i < 512 * 512; i++) {
        const uint32_t h = uint32_t(heights[i]);
        // A bit outside 0xFF0000 means a fraction, a negative height or one above 255, which a
        // byte cannot hold. The table is then left partly written, so readers must check
        // march_pairs_ready before using it.
        if (h & ~0xFF0000u) {
            march_pairs_ready = false;
            return;
        }
        march_cell_pairs[i] = uint16_t(h >> 16 | uint32_t(colours[i]) << 8);
    }
    march_pairs_ready = true;
#endif
}

void prepare_march()
{
    march.rows = view_height;
    march.height_step = height_step;
    march.eye_x = eye_x;
    march.eye_y = eye_y;
    march.eye_height_fixed = eye_height_fixed;
    march.depths = depth_table;
    march.heights = height_map;
    march.colours = color_map;
    prepare_steps();
    prepare_palette();
    copy_weights(march_weights_8, weight_table_8, 8);
    copy_weights(march_weights_4, weight_table_4, 4);
    // The quads are built from the copied weights, so the copies come first.
    copy_weight_quads(march_weight_quads_8, march_weights_8, 8);
    copy_weight_quads(march_weight_quads_4, march_weights_4, 4);
}

void render_terrain(bool with_depth, bool bilinear)
{
    if (!frame_rgb || view_width <= 0 || view_height <= 0) {
        prefill_frame(with_depth);
        return;
    }
    if (bilinear && (!weight_table_8 || !weight_table_4)) {
        prefill_frame(with_depth);
        return;
    }
    // The slack is room beyond the top row, needed because lanes write whole blocks that can run
    // past it.
    if (!strip_rgb || strip_stride < size_t(view_height) + STRIP_SLACK) {
        // No strip of this height: the column renderers write the frame.
        render_frame_by_columns(with_depth, bilinear);
        return;
    }
    begin_strip_frame(with_depth, true);
    prepare_march();
    // Follows prepare_march because the pairs are compared with and built from march.heights and
    // march.colours.
    if (bilinear && MARCH_HAS_LANES && wide_lanes_available())
        prepare_cell_pairs();
    if (with_depth)
        bilinear ? render_mode<true, true>() : render_mode<true, false>();
    else
        bilinear ? render_mode<false, true>() : render_mode<false, false>();
}
