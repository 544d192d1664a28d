// The float renderers against the oracle over a long seeded random walk of
// camera states, map sizes and window sizes: every frame byte for byte.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>
#include "oracle/frame_check.h"
#include "support/hwy_targets.h"
#include "support/identity_walk.h"
#include "config/config.h"
#include "state/state.h"
#include "terrain/frame.h"
#include "terrain/march/march.h"
#include "terrain/march/march_frame.h"
#include "terrain/terrain.h"

namespace {

using namespace identity_walk;

// Powers of two, other sizes, and the degenerate one-cell and one-row maps.
const size2 MAP_SIZES[] = {{512, 512}, {500, 300}, {256, 64}, {37, 23}, {1, 1}, {3, 128}, {640, 1}};
constexpr int SEGMENTS = 28;
constexpr int FRAMES_PER_SEGMENT = 36;

float uniform(std::mt19937 &rng, float low, float high)
{
    return std::uniform_real_distribution<float>(low, high)(rng);
}

// Rolling hills with noise, some above the eye, on a map of any size.
void make_maps(std::mt19937 &rng, size2 size)
{
    delete[] height_map;
    delete[] color_map;
    map_width = size.w;
    map_height = size.h;
    const size_t cells = size_t(size.w) * size_t(size.h);
    height_map = new uint8_t[cells];
    color_map = new uint8_t[cells];
    const float px = uniform(rng, 0, 6.3f), py = uniform(rng, 0, 6.3f);
    const float fx = uniform(rng, 0.01f, 0.2f), fy = uniform(rng, 0.01f, 0.2f);
    for (int y = 0; y < size.h; y++)
        for (int x = 0; x < size.w; x++) {
            float h = 110 + 70 * std::sin(px + fx * x) + 50 * std::cos(py + fy * y) +
                      float(int(rng() % 41) - 20);
            if (rng() % 97 == 0)
                h = 255;
            height_map[x + size_t(y) * size.w] = uint8_t(h < 0     ? 0
                                                         : h > 255 ? 255
                                                                   : h);
            color_map[x + size_t(y) * size.w] = uint8_t(rng());
        }
    for (int i = 0; i < 256; i++) {
        palette_r[i] = uint8_t(rng());
        palette_g[i] = uint8_t(rng());
        palette_b[i] = uint8_t(rng());
    }
}

// Far off the window on either side, as repeated Up and Down presses leave it.
const int FAR_HORIZONS[] = {-3000, -250, 700, 4000, 90000, -2000000, 1500000000};

// Eye positions beyond any int (the range branch of map_index), very far,
// negative, and not finite.
float far_position(std::mt19937 &rng)
{
    // clang-format off
    const float far[] = {-0.5f,  0.75f,   -1.0f,  -3e9f, 3e9f, 2147483520.0f,
                         1e12f,  -7e20f,  -2147483648.0f,
                         std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
    // clang-format on
    return pick(rng, far);
}

std::string camera_text()
{
    return "heading " + std::to_string(heading) + ", eye (" + std::to_string(eye_x) + ", " +
           std::to_string(eye_y) + ", " + std::to_string(eye_height) + "), horizon " +
           std::to_string(horizon_row) + ", detail " + std::to_string(detail) + ", view " +
           std::to_string(view_width) + " x " + std::to_string(view_height) + ", map " +
           std::to_string(map_width) + " x " + std::to_string(map_height) + ", scale " +
           std::to_string(height_scale);
}

// One move of the walk: flying, turning, the horizon keys, density, speed,
// resizes and jumps of the eye.
void walk(std::mt19937 &rng)
{
    const unsigned action = rng() % 100;
    if (action < 40) {
        advance_camera();
    } else if (action < 55) {
        turn(rng);
    } else if (action < 65) {
        move_horizon(rng, FAR_HORIZONS);
    } else if (action < 69) {
        eye_at_cell_height(rng);
    } else if (action < 71) {
        sky_row_by_hand(rng);
    } else if (action < 74) {
        set_detail(int(1 + rng() % 9));
    } else if (action < 79) {
        const float speeds[] = {0.0f, 1.0f, 3.0f, -2.0f, 25.0f, 0.37f};
        speed = pick(rng, speeds);
    } else if (action < 86) {
        eye_x = rng() % 2 ? far_position(rng) : uniform(rng, -5000, 5000);
        eye_y = rng() % 3 ? uniform(rng, -5000, 5000) : far_position(rng);
    } else if (action < 93) {
        const float heights[] = {-40.0f, 0.0f, 60.0f, 190.0f, 254.5f, 900.0f, -1e6f, 3e7f};
        eye_height = rng() % 2 ? pick(rng, heights) : uniform(rng, -10, 400);
        settle_horizon();
    } else {
        resize(rng);
    }
}

void start_segment(std::mt19937 &rng)
{
    make_maps(rng, pick(rng, MAP_SIZES));
    const size2 size = pick(rng, VIEW_SIZES);
    view_width = size.w;
    view_height = size.h;
    height_scale = pick(rng, SCALES);
    heading = int(rng() % 4096);
    eye_x = uniform(rng, -3000, 3000);
    eye_y = uniform(rng, -3000, 3000);
    eye_height = uniform(rng, 20, 300);
    speed = 1.0f;
    detail = 1;
    view_resize();
    build_sin_table();
    set_detail(int(1 + rng() % 9));
    update_heading();
}

void walk_from(unsigned seed)
{
    walk_against_the_oracle(seed, SEGMENTS, FRAMES_PER_SEGMENT, start_segment, walk, camera_text);
}

class TargetIdentity : public at_each_target {};

TEST_P(TargetIdentity, RandomWalkMatchesTheOracle)
{
    walk_from(20240606u + seed_offset());
}

INSTANTIATE_TEST_SUITE_P(Targets, TargetIdentity, testing::ValuesIn(built_targets_and_one_lane()),
                         target_test_name);

// Bilinear frames of a window so wide that the bands hold no step, which
// must equal plain frames, at every density and with and without depth.
TEST_P(TargetIdentity, BilinearFramesWithEmptyBandsMatchTheOracle)
{
    const int lanes = GetParam() == ONE_LANE ? 1 : target_march_lanes();
    std::mt19937 rng(31u + unsigned(lanes));
    for (int segment = 0; segment < 6; segment++) {
        start_segment(rng);
        height_scale = SCALES[0];
        view_width = 1920;
        view_height = 4 + segment * 30;
        view_resize();
        update_heading();
        for (int f = 0; f < 18; f++) {
            set_detail(1 + f % 9);
            ASSERT_EQ(current_march_frame().near_end, 0) << camera_text();
            ASSERT_EQ(current_march_frame().middle_end, 0) << camera_text();
            eye_x += 3.0f;
            heading = (heading + 40) & 4095;
            update_heading();
            const bool depth = f % 2;
            const std::string diff = check_frame(rng, depth, true, false);
            ASSERT_EQ(diff, "") << "depth " << depth << ": " << camera_text();
        }
    }
    release_buffers();
}

// Bytes that end a little before a page nobody may read, so that a read past
// the last one would fault.
class bytes_before_guard {
public:
    bytes_before_guard(size_t n, size_t gap)
    {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        span_ = (n + gap + page - 1) / page * page + page;
        void *p = mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::runtime_error("mmap");
        base_ = static_cast<uint8_t *>(p);
        if (mprotect(base_ + span_ - page, page, PROT_NONE) != 0) {
            munmap(base_, span_);
            throw std::runtime_error("mprotect");
        }
        bytes_ = base_ + span_ - page - gap - n;
    }
    ~bytes_before_guard() { munmap(base_, span_); }
    bytes_before_guard(const bytes_before_guard &) = delete;
    bytes_before_guard &operator=(const bytes_before_guard &) = delete;
    uint8_t *bytes() const { return bytes_; }

private:
    uint8_t *base_ = nullptr, *bytes_ = nullptr;
    size_t span_ = 0;
};

// Maps that start at any byte and end just before an unreadable page: the
// marches may read map bytes only in ways that cannot pass the map's end.
TEST(RendererIdentity, MapsAtAnyByteBeforeAGuardPageMatchTheOracle)
{
    std::mt19937 rng(11u);
    for (int segment = 0; segment < 16; segment++) {
        start_segment(rng);
        uint8_t *const own_heights = height_map, *const own_colours = color_map;
        const size_t cells = size_t(map_width) * size_t(map_height);
        const size_t gap = size_t(segment) % 4;
        bytes_before_guard heights(cells, gap), colours(cells, (gap + 1) % 4);
        std::copy(own_heights, own_heights + cells, heights.bytes());
        std::copy(own_colours, own_colours + cells, colours.bytes());
        height_map = heights.bytes();
        color_map = colours.bytes();
        for (int f = 0; f < 24; f++) {
            walk(rng);
            const unsigned mode = rng() % 4;
            const std::string diff = check_frame(rng, mode & 1, mode & 2, false);
            ASSERT_EQ(diff, "") << "maps " << gap << " bytes before a guard page, depth "
                                << (mode & 1) << ", bilinear " << (mode >> 1) << ": "
                                << camera_text();
        }
        height_map = own_heights;
        color_map = own_colours;
    }
    release_buffers();
}

// The dispatch follows the target: the march's width is the target's
// vector width in floats (four lanes at scalable SVE), the one-lane path is
// the column renderers.
TEST(MarchDispatch, TheMarchTakesTheTargetsWidth)
{
    // clang-format off
    const struct {
        int64_t target;
        int lanes;
    } widths[] = {{HWY_AVX3, 16}, {HWY_AVX2, 8},  {HWY_SSE4, 4},     {HWY_SSSE3, 4},
                  {HWY_NEON, 4},  {HWY_SVE, 4},   {HWY_SVE2, 4},     {HWY_SVE_256, 8},
                  {HWY_SVE2_128, 4}, {HWY_WASM, 4}, {HWY_EMU128, 4}, {HWY_SCALAR, 1}};
    // clang-format on
    for (int64_t target : machine_targets()) {
        at_target at(target);
        select_march(false);
        EXPECT_FALSE(march_by_columns()) << hwy::TargetName(target);
        EXPECT_EQ(march_target(), target) << hwy::TargetName(target);
        bool listed = false;
        for (const auto &w : widths)
            if (w.target == target) {
                EXPECT_EQ(target_march_lanes(), w.lanes) << hwy::TargetName(target);
                listed = true;
            }
        EXPECT_TRUE(listed) << hwy::TargetName(target);
        select_march(true);
        EXPECT_TRUE(march_by_columns()) << hwy::TargetName(target);
    }
    select_march(false);
}

// The wrap of every axis against the oracle's truncating remainder, on the
// integer boundaries and just beside them, beyond int range and not finite.
TEST(RendererIdentity, MapIndexMatchesTheOracle)
{
    std::mt19937 rng(7u);
    for (const size2 &size : MAP_SIZES) {
        map_width = size.w;
        map_height = size.h;
        for (int i = 0; i < 20000; i++) {
            float x, y;
            switch (i % 4) {
            case 0:
                x = float(int(rng() % 4001) - 2000);
                y = -x;
                break;
            case 1:
                x = std::nextafter(float(int(rng() % 4001) - 2000), rng() % 2 ? 1e30f : -1e30f);
                y = uniform(rng, -1, 1);
                break;
            case 2:
                x = uniform(rng, -3e9f, 3e9f);
                y = uniform(rng, -1e6f, 1e6f);
                break;
            default:
                x = far_position(rng);
                y = float(int32_t(rng()));
                break;
            }
            ASSERT_EQ(map_index(x, y), oracle_map_index(x, y))
                << x << ", " << y << " on " << size.w << " x " << size.h;
        }
    }
    map_width = map_height = 0;
}

TEST_P(TargetIdentity, FramesAllocateNothing)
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
