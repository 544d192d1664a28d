// The fixed-point program's soak: a long seeded walk of keys, frames and
// sizes on a 512 x 512 map, and speeds and horizons at the ends of their range.
#include "support/soak_walk.h"
#include "support/start_values.h"
#include <climits>

namespace {

// One step a cell: the last depth_table entry is exactly 1.
constexpr float DEPTH_MAX = 1.0f;

// The first-time set-up the first size event runs, the synthetic map
// written straight into the fixed storage in place of the file load.
void start(soak::rng &r)
{
    set_start_values();
    view_resize();
    build_sin_table();
    update_heading();
    soak::set_soak_palette();
    soak::make_terrain(r, 512, 512, [](int x, int y, int h, int k) {
        height_map[x + y * 512] = int32_t(h) << 16;
        color_map[x + y * 512] = uint8_t(k);
    });
    first_resize = false;
}

class fixed_soak : public ::testing::Test {
protected:
    void TearDown() override { release_buffers(); }
};

TEST_F(fixed_soak, every_frame_of_a_long_walk_is_terrain_or_sky)
{
    soak::rng maps(77);
    start(maps);
    const soak::terrain_colours colours = soak::colours_of(color_map, 512 * 512);
    const soak::reach seen = soak::run_walk(4004, colours, DEPTH_MAX, 60, 2000000);

    EXPECT_LT(seen.speed_low, -100000);
    EXPECT_GT(seen.speed_high, 100000);
    // The digits are no commands here.
    for (int n = 2; n <= 9; n++)
        EXPECT_FALSE(seen.densities[n]);
    soak::expect_walk_reach(seen);
}

}  // namespace

namespace {

// Speeds and horizons at the ends of the int range, and eye heights beyond
// what the 16.16 eye can hold: positions still wrap exactly, the eye stays
// within its range and frames show only terrain and sky.
TEST_F(fixed_soak, speeds_and_horizons_at_the_int_limits_draw_terrain_or_sky)
{
    soak::rng r(6006);
    start(r);
    const soak::terrain_colours colours = soak::colours_of(color_map, 512 * 512);
    const int speeds[] = {INT_MAX, INT_MIN, INT_MAX - 31, INT_MIN + 31, -1, 0};
    const int horizons[] = {INT_MAX, INT_MIN, INT_MAX - 4, INT_MIN + 4, 1000000, -1000000};
    const int heights[] = {INT_MAX, INT_MIN, 40000, -40000, 255, 0};
    const std::pair<int, int> sizes[] = {{37, 23}, {321, 201}, {1, 1}};

    soak::install_exit_guard();
    soak::walk_running() = true;
    std::string fault;
    for (const std::pair<int, int> &size : sizes) {
        for (int i = 0; i < 60 && fault.empty(); i++) {
            // A size event takes the eye height into its 16.16 twin.
            eye_height = heights[r.below(6)];
            on_size(size.first, size.second);
            speed = speeds[r.below(6)];
            on_char(r.percent(50) ? '+' : '-');
            horizon_row = horizons[r.below(6)];
            if (r.percent(50))
                on_key_down(r.percent(50) ? KEY_UP : KEY_DOWN);
            fault = soak::frames_in_every_mode(colours, DEPTH_MAX);
        }
    }
    soak::walk_running() = false;
    EXPECT_EQ(fault, "") << "speed " << speed << ", horizon_row " << horizon_row
                         << ", eye_height " << eye_height;
}

}  // namespace
