// The fixed-point renderers against the oracle over a long seeded random walk
// of camera states and window sizes on the 512 x 512 map: every frame.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include "oracle/frame_check.h"
#include "config/config.h"
#include "state/state.h"
#include "terrain/frame.h"
#include "support/hwy_targets.h"
#include "support/identity_walk.h"
#include "terrain/march/march.h"
#include "terrain/terrain.h"

namespace {

using namespace identity_walk;

constexpr int SEGMENTS = 24;
constexpr int FRAMES_PER_SEGMENT = 40;

// Rolling hills with noise that repeat every 512 cells, some above the eye;
// in one map of four the heights have fractions, which maps as read never
// have.
void make_maps(std::mt19937 &rng)
{
    const double tau = 6.283185307179586;
    const int px = int(rng() % 512), py = int(rng() % 512);
    const bool fractions = rng() % 4 == 0;
    for (int y = 0; y < 512; y++)
        for (int x = 0; x < 512; x++) {
            double h = 110 + 70 * std::sin(tau * (x + px) / 128) + 50 * std::cos(tau * (y + py) / 64) +
                       int(rng() % 41) - 20;
            if (rng() % 97 == 0)
                h = 255;
            // clang-format off
            height_map[y * 512 + x] = (int32_t(h < 0 ? 0 : h > 255 ? 255 : int(h)) << 16) +
                                      (fractions ? int32_t(rng() % 65536) : 0);
            // clang-format on
            color_map[y * 512 + x] = uint8_t(rng());
        }
    for (int i = 0; i < 256; i++) {
        palette_r[i] = uint8_t(rng());
        palette_g[i] = uint8_t(rng());
        palette_b[i] = uint8_t(rng());
    }
    march_maps_changed();
}

// Far off the window on either side, as repeated Up and Down presses leave
// it; the fixed program's rows reach almost to the end of int.
const int FAR_HORIZONS[] = {-3000, -250, 700, 4000, 90000, -2000000, 1500000000, INT32_MIN + 100};

std::string camera_text()
{
    return "heading " + std::to_string(heading) + ", eye (" + std::to_string(eye_x) + ", " +
           std::to_string(eye_y) + ", " + std::to_string(eye_height) + "), horizon " +
           std::to_string(horizon_row) + ", view " + std::to_string(view_width) + " x " +
           std::to_string(view_height) + ", scale " + std::to_string(height_scale);
}

void walk(std::mt19937 &rng)
{
    const unsigned action = rng() % 100;
    if (action < 45) {
        advance_camera();
    } else if (action < 60) {
        turn(rng);
    } else if (action < 72) {
        move_horizon(rng, FAR_HORIZONS);
    } else if (action < 75) {
        eye_at_cell_height(rng);
    } else if (action < 76) {
        sky_row_by_hand(rng);
    } else if (action < 77) {
        // A clear depth set by hand: one that no step's depth equals, or
        // one that changes from row to row. Sky pixels kept in the strip
        // carry a step whose depth is the sky's, so neither may go there.
        const bool by_row = rng() % 2;
        for (int r = 0; r < view_height; r++)
            for (int c = 0; c < view_width; c++)
                depth_clear[size_t(r) * size_t(view_width) + size_t(c)] =
                    by_row ? depth_table[r % 256] : 0.5f;
    } else if (action < 78) {
        // One cell changed between frames, its colour index, its height, or
        // its height to one with a fraction, which the maps as read never
        // have: the next frame must see it.
        const size_t cell = size_t(map_index(eye_x + (rng() % 64) * (1u << 23), eye_y));
        const unsigned what = rng() % 3;
        if (what == 0)
            color_map[cell] = uint8_t(color_map[cell] + 1 + rng() % 255);
        else if (what == 1)
            height_map[cell] = int32_t(rng() % 256) << 16;
        else
            height_map[cell] = (int32_t(rng() % 256) << 16) + 1 + int32_t(rng() % 65535);
        march_maps_changed();
    } else if (action < 79) {
        // A palette entry changed with the maps as they are: the cells'
        // packed colours must follow it.
        const int k = int(rng() % 256);
        palette_r[k] = uint8_t(palette_r[k] + 1 + rng() % 255);
        palette_b[k] = uint8_t(rng());
    } else if (action < 80) {
        const int speeds[] = {0, 256, 32, -96, 4096, 1};
        speed = pick(rng, speeds);
    } else if (action < 85) {
        eye_x = rng();
        eye_y = rng() % 2 ? rng() : 0u - (rng() % 3) * (1u << 23);
    } else if (action < 93) {
        const int heights[] = {-40, 0, 60, 190, 255, 900, -32768, 32767};
        eye_height = rng() % 2 ? pick(rng, heights) : int(rng() % 400) - 10;
        settle_horizon();
    } else {
        resize(rng);
    }
}

void start_segment(std::mt19937 &rng)
{
    make_maps(rng);
    const size2 size = pick(rng, VIEW_SIZES);
    view_width = size.w;
    view_height = size.h;
    height_scale = pick(rng, SCALES);
    heading = int(rng() % 4096);
    eye_x = rng();
    eye_y = rng();
    eye_height = int(20 + rng() % 280);
    speed = 256;
    view_resize();
    build_sin_table();
    update_heading();
}

void walk_from(unsigned seed)
{
    walk_against_the_oracle(seed, SEGMENTS, FRAMES_PER_SEGMENT, start_segment, walk, camera_text);
}

class FixedTargetIdentity : public at_each_target {};

TEST_P(FixedTargetIdentity, RandomWalkMatchesTheOracle)
{
    walk_from(20240607u + seed_offset());
}

INSTANTIATE_TEST_SUITE_P(Targets, FixedTargetIdentity,
                         testing::ValuesIn(built_targets_and_one_lane()), target_test_name);

TEST(FixedRendererIdentity, MapIndexMatchesTheOracle)
{
    std::mt19937 rng(8u);
    for (int i = 0; i < 100000; i++) {
        const uint32_t x = rng(), y = i % 2 ? rng() : (rng() % 1024) << 22;
        ASSERT_EQ(map_index(x, y), oracle_map_index(x, y)) << x << ", " << y;
    }
}

TEST_P(FixedTargetIdentity, FramesAllocateNothing)
{
    std::mt19937 rng(9u);
    start_segment(rng);
    view_width = 641;
    view_height = 359;
    view_resize();
    update_heading();
    EXPECT_EQ(allocations_in_frames(12), 0);
    release_buffers();
}

}  // namespace
