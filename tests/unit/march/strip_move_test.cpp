// The strip's move into the frame images at every Highway target this
// machine runs: random strips moved by flush_strip, against a plain reading
// of what the move must write, pixel by pixel.
#include <gtest/gtest.h>
#include <hwy/targets.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "support/hwy_targets.h"
#include "state/state.h"
#include "terrain/frame.h"
#include "terrain/march/strip.h"
#include "terrain/terrain.h"

namespace {

// Frame sizes and the strip moved into them: one pixel, strips narrower
// than any block, odd sizes, a strip ending at the frame's right edge, and
// rows of whole cache lines (streamed depth rows).
struct strip_case {
    int w, h, c0, n;
};
// clang-format off
const strip_case CASES[] = {{1, 1, 0, 1},    {5, 7, 0, 5},      {9, 40, 4, 3},    {17, 33, 0, 17},
                            {40, 17, 8, 21}, {64, 64, 0, 64},   {100, 23, 37, 63}, {90, 50, 10, 22},
                            {50, 19, 0, 23}, {48, 16, 0, 48},   {37, 2, 0, 37},    {704, 31, 320, 320},
                            {333, 47, 13, 320}};
// clang-format on

// How the strip's columns ended: all at one row, anywhere (off either end
// too), a ridge line of small steps, or every column complete.
enum class rows_kind {
    level,
    scattered,
    ridge,
    complete
};
// How close the steps of neighbouring pixels lie.
enum class steps_kind {
    near,
    within_32,
    anywhere
};

struct frame_copy {
    std::vector<uint8_t> rgb;
    std::vector<float> depth;
};

frame_copy copy_frame()
{
    const size_t pixels = size_t(view_width) * size_t(view_height);
    return {std::vector<uint8_t>(frame_rgb, frame_rgb + 3 * pixels),
            std::vector<float>(frame_depth, frame_depth + pixels)};
}

// What the pre-fill leaves at frame pixel p (row-major from row 0).
void prefill_pixel(frame_copy &f, size_t p, bool with_depth)
{
    for (size_t b = 3 * p; b < 3 * p + 3; b++)
        if (b >= prefill_rgb_offset && b - prefill_rgb_offset < prefill_rgb_bytes)
            f.rgb[b] = sky_rgb[b - prefill_rgb_offset];
    if (with_depth && p >= prefill_depth_offset && p - prefill_depth_offset < prefill_depth_count)
        f.depth[p] = depth_clear[p - prefill_depth_offset];
}

class strip_move : public at_built_target {
protected:
    void TearDown() override
    {
        release_strip();
        release_frame_images();
        depth_table = saved_table;
    }

    // A frame of the case's size with random contents, a sky of one colour
    // per row, cleared depth sky_depth (or one depth per row where it is
    // NaN), sky_base_row at base, a 256-entry depth table holding the sky's
    // depth only where the sky has a step, and a random strip.
    void set_up(const strip_case &c, int base, float sky_depth, bool sky_has_step, rows_kind rows,
                steps_kind steps)
    {
        view_width = c.w;
        view_height = c.h;
        allocate_frame_images();
        allocate_strip();
        const size_t pixels = size_t(c.w) * size_t(c.h);
        std::uniform_real_distribution<float> depths(2.0f, 900.0f);
        for (size_t b = 0; b < 3 * pixels; b++)
            frame_rgb[b] = uint8_t(rng());
        for (size_t p = 0; p < pixels; p++)
            frame_depth[p] = depths(rng);
        for (int r = 0; r < c.h; r++) {
            const uint32_t colour = rng();
            const float z = sky_depth == sky_depth ? sky_depth : depths(rng);
            for (int x = 0; x < c.w; x++) {
                std::memcpy(sky_rgb + 3 * (size_t(r) * c.w + x), &colour, 3);
                depth_clear[size_t(r) * c.w + x] = z;
            }
        }
        sky_base_row = base;
        set_prefill_sizes();
        table.resize(256);
        for (float &z : table)
            z = depths(rng);
        if (sky_has_step)
            table[rng() % 256] = sky_depth;
        depth_table = table.data();

        int ridge = int(rng() % unsigned(c.h + 1));
        for (int i = 0; i < c.n; i++) {
            switch (rows) {
            case rows_kind::level: strip_rows[i] = c.h / 3; break;
            case rows_kind::scattered: strip_rows[i] = int(rng() % unsigned(c.h + 7)) - 3; break;
            case rows_kind::ridge:
                ridge = std::clamp(ridge + int(rng() % 5) - 2, 0, c.h);
                strip_rows[i] = ridge;
                break;
            case rows_kind::complete: strip_rows[i] = c.h; break;
            }
        }
        const unsigned least = unsigned(rng() % 256);
        for (int i = 0; i <= strip_width; i++)
            for (size_t r = 0; r < strip_stride; r++) {
                unsigned step = unsigned(rng() % 256);
                if (steps == steps_kind::near)
                    step = std::min(255u, least + unsigned(rng() % 4));
                else if (steps == steps_kind::within_32)
                    step = std::min(255u, least + unsigned(rng() % 32));
                const size_t at = size_t(i) * strip_stride + r;
                strip_rgb[at] = (rng() & 0xFFFFFFu) | step << 24;
                if (strip_depth)
                    strip_depth[at] = depths(rng);
            }
    }

    // The frame as it must be after begin_strip_frame and flush_strip: the
    // pre-fill in the strip's columns (everywhere where the pre-fill is run
    // whole), then each column's rows below its count from the strip.
    frame_copy expected(const strip_case &c, bool with_depth, bool codes, bool whole_prefill)
    {
        frame_copy f = copy_frame();
        for (int r = 0; r < c.h; r++)
            for (int x = 0; x < c.w; x++)
                if (whole_prefill || (x >= c.c0 && x < c.c0 + c.n))
                    prefill_pixel(f, size_t(r) * c.w + x, with_depth);
        for (int i = 0; i < c.n; i++) {
            const int count = std::clamp(strip_rows[i], 0, c.h);
            for (int r = 0; r < count; r++) {
                const size_t p = size_t(r) * c.w + size_t(c.c0 + i);
                const uint32_t px = strip_rgb[size_t(i) * strip_stride + r];
                std::memcpy(&f.rgb[3 * p], &px, 3);
                if (with_depth)
                    f.depth[p] = codes ? depth_table[px >> 24]
                                       : strip_depth[size_t(i) * strip_stride + r];
            }
        }
        return f;
    }

    // Moves the strip and checks every byte of both images.
    void check(const strip_case &c, bool with_depth, bool codes, bool whole_prefill,
               const std::string &what)
    {
        const frame_copy want = expected(c, with_depth, codes, whole_prefill);
        const strip_frame s = begin_strip_frame(with_depth, codes);
        flush_strip(s, c.c0, c.n, with_depth);
        const frame_copy got = copy_frame();
        for (size_t b = 0; b < want.rgb.size(); b++)
            if (got.rgb[b] != want.rgb[b]) {
                const size_t p = b / 3;
                ADD_FAILURE() << what << ": colour byte " << b % 3 << " of row "
                              << p / size_t(c.w) << ", column " << p % size_t(c.w) << " is "
                              << int(got.rgb[b]) << ", not " << int(want.rgb[b]);
                return;
            }
        if (std::memcmp(got.depth.data(), want.depth.data(), want.depth.size() * sizeof(float)))
            for (size_t p = 0; p < want.depth.size(); p++)
                if (std::memcmp(&got.depth[p], &want.depth[p], sizeof(float))) {
                    ADD_FAILURE() << what << ": depth of row " << p / size_t(c.w)
                                  << ", column " << p % size_t(c.w) << " is " << got.depth[p]
                                  << ", not " << want.depth[p];
                    return;
                }
    }

    static std::string describe(const strip_case &c, int base, bool with_depth, bool codes,
                                int kind)
    {
        return std::to_string(c.w) + " x " + std::to_string(c.h) + ", columns " +
               std::to_string(c.c0) + " + " + std::to_string(c.n) + ", sky from row " +
               std::to_string(base) + (with_depth ? ", depth" : "") +
               (codes ? ", step codes" : "") + ", kind " + std::to_string(kind);
    }

    std::mt19937 rng{28};
    std::vector<float> table;
    float *const saved_table = depth_table;
};

// Every kind of column ending and of step spread, with and without depth
// and step codes, the sky from the bottom row, from the middle and nowhere.
TEST_P(strip_move, moves_strips_and_sky_rows)
{
    for (const strip_case &c : CASES)
        for (int base : {0, c.h / 2, c.h, int(rng() % unsigned(c.h + 1))})
            for (int mode = 0; mode < 4; mode++) {
                const bool with_depth = mode & 1;
                const bool codes = STRIP_DEPTH_CODES || (mode & 2);
                for (int kind = 0; kind < 4; kind++) {
                    // Per-row sky depths where no step stands for them.
                    const float sky_depth = codes ? 1.0f : NAN;
                    set_up(c, base, sky_depth, true, rows_kind(kind), steps_kind(kind % 3));
                    check(c, with_depth, codes, false, describe(c, base, with_depth, codes, kind));
                    if (HasFailure())
                        return;
                }
            }
}

// Pre-fills the move cannot write as sky rows: sizes set by hand that end
// below the top row or start inside a row, and step-coded depth frames
// whose sky depth no step has. The move then leaves the sky to the pre-fill.
TEST_P(strip_move, leaves_other_prefills_alone)
{
    for (const strip_case &c : CASES)
        for (int mode = 0; mode < 4; mode++) {
            const bool with_depth = mode & 1;
            const bool codes = STRIP_DEPTH_CODES || (mode & 2);
            const std::string what = describe(c, -1, with_depth, codes, mode);
            // Rows [lo, hi) of the sky, below the top.
            set_up(c, 0, 1.0f, true, rows_kind::scattered, steps_kind::near);
            const size_t w = size_t(c.w), lo = size_t(c.h) / 4, rows = size_t(c.h) / 2;
            prefill_rgb_offset = 3 * lo * w;
            prefill_rgb_bytes = 3 * rows * w;
            prefill_depth_offset = lo * w;
            prefill_depth_count = rows * w;
            check(c, with_depth, codes, false, "rows below the top, " + what);
            // A pre-fill from the middle of a row.
            set_up(c, 0, 1.0f, true, rows_kind::ridge, steps_kind::within_32);
            prefill_rgb_offset = 3 * (w / 2);
            prefill_rgb_bytes = 3 * (size_t(c.h) * w - w / 2);
            prefill_depth_offset = w / 2;
            prefill_depth_count = size_t(c.h) * w - w / 2;
            check(c, with_depth, codes, w / 2 != 0, "part rows, " + what);
            // No step for the sky's depth.
            set_up(c, c.h / 3, 1.0f, false, rows_kind::scattered, steps_kind::anywhere);
            table.assign(256, 2.0f);
            check(c, with_depth, codes, with_depth && codes && c.h / 3 < c.h, "no sky step, " + what);
            if (HasFailure())
                return;
        }
}

INSTANTIATE_TEST_SUITE_P(targets, strip_move, testing::ValuesIn(built_targets()), target_test_name);

}  // namespace
