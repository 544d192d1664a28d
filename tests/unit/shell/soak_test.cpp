// The float program's soak: long seeded walks of keys, frames and sizes on a
// map of odd size and on a 512 x 512 one, and camera values at their limits.
#include "support/soak_walk.h"
#include "support/start_values.h"
#include <cfloat>
#include <climits>
#include <limits>

namespace {

// Nine densities: the last depth_table entry at 9 steps a cell is 1.0000136.
constexpr float DEPTH_MAX = 1.0000137f;

// The first-time set-up the first size event runs, with a synthetic map in
// place of the file load; a fresh start for every test.
void start(int map_w, int map_h, soak::rng &r)
{
    set_start_values();
    view_resize();
    build_sin_table();
    set_detail(1);
    view_resize();
    update_heading();

    delete[] height_map;
    delete[] color_map;
    map_width = map_w;
    map_height = map_h;
    height_map = new height_cell_t[size_t(map_w) * map_h];
    color_map = new uint8_t[size_t(map_w) * map_h];
    soak::set_soak_palette();
    soak::make_terrain(r, map_w, map_h, [&](int x, int y, int h, int k) {
        height_map[x + y * map_w] = height_cell_t(h);
        color_map[x + y * map_w] = uint8_t(k);
    });
    first_resize = false;
}

struct walk_case {
    int map_w, map_h;
    uint32_t seed;
    int random_sizes;
};

class float_soak : public ::testing::TestWithParam<walk_case> {
protected:
    void TearDown() override { release_buffers(); }
};

TEST_P(float_soak, every_frame_of_a_long_walk_is_terrain_or_sky)
{
    const walk_case wc = GetParam();
    soak::rng maps(wc.seed ^ 0x5eed);
    start(wc.map_w, wc.map_h, maps);
    const soak::terrain_colours colours =
        soak::colours_of(color_map, size_t(map_width) * map_height);
    const soak::reach seen = soak::run_walk(wc.seed, colours, DEPTH_MAX, wc.random_sizes, 1000000);

    // The walk went where it is meant to go.
    EXPECT_LT(seen.speed_low, -5000);
    EXPECT_GT(seen.speed_high, 5000);
    for (int n = 1; n <= 9; n++)
        EXPECT_TRUE(seen.densities[n]) << "density " << n << " never drawn";
    soak::expect_walk_reach(seen);
}

INSTANTIATE_TEST_SUITE_P(maps, float_soak,
                         ::testing::Values(walk_case{37, 23, 1001, 40},
                                           walk_case{512, 512, 2002, 60},
                                           walk_case{1, 1, 3003, 30}));

}  // namespace

namespace {

// Camera values far beyond any flight: heights, positions and speeds at the
// float range's ends, infinite or not a number, with the horizon at the ends
// of the int range. Frames still show only terrain and sky, and the
// sanitizer build sees no undefined conversion on the way.
TEST(float_soak_limits, camera_values_beyond_any_flight_draw_terrain_or_sky)
{
    soak::rng r(5005);
    start(37, 23, r);
    const soak::terrain_colours colours =
        soak::colours_of(color_map, size_t(map_width) * map_height);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float heights[] = {1e30f, -1e30f, FLT_MAX, -FLT_MAX, inf, -inf, nan, 0.0f, 255.0f};
    const float positions[] = {2147483648.0f, -2147483904.0f, 1e30f, -1e30f, inf, -inf, nan, -0.5f};
    const float speeds[] = {FLT_MAX, -FLT_MAX, inf, 0.0f, 1.0f};
    const int horizons[] = {INT_MAX, INT_MIN, 1000000, -1000000, 0};
    const std::pair<int, int> sizes[] = {{37, 23}, {48, 31}, {1, 1}};

    soak::install_exit_guard();
    soak::walk_running() = true;
    std::string fault;
    for (const std::pair<int, int> &size : sizes)
        for (int n = 1; n <= 9 && fault.empty(); n += 8) {
            on_size(size.first, size.second);
            on_char('0' + n);
            for (int i = 0; i < 20 && fault.empty(); i++) {
                eye_height = heights[r.below(9)];
                eye_x = positions[r.below(8)];
                eye_y = positions[r.below(8)];
                speed = speeds[r.below(5)];
                horizon_row = horizons[r.below(5)];
                if (r.percent(50))
                    on_key_down(r.percent(50) ? KEY_UP : KEY_DOWN);
                fault = soak::frames_in_every_mode(colours, DEPTH_MAX);
                if (!fault.empty())
                    fault += " at eye (" + std::to_string(eye_x) + ", " + std::to_string(eye_y) +
                             ", " + std::to_string(eye_height) + "), horizon_row " +
                             std::to_string(horizon_row);
            }
        }
    soak::walk_running() = false;
    EXPECT_EQ(fault, "");
}

}  // namespace
