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
#include "config/config.h"
#include "state/state.h"
#if defined(__x86_64__)
#include "terrain/march/wrap_lanes.h"
#endif
#include "terrain/frame.h"
#include "terrain/march/dispatch.h"
#include "terrain/march/march_frame.h"
#include "terrain/terrain.h"

namespace {

struct size2 {
    int w, h;
};

// Powers of two, other sizes, and the degenerate one-cell and one-row maps.
const size2 MAP_SIZES[] = {{512, 512}, {500, 300}, {256, 64}, {37, 23}, {1, 1}, {3, 128}, {640, 1}};
// Odd and even windows, one-pixel ones, and a wide one whose bands are empty.
const size2 VIEW_SIZES[] = {{120, 75}, {121, 77}, {64, 40}, {33, 61}, {1, 1},
                            {2, 3},    {1300, 4}, {16, 481}, {200, 48}};
// The demo scale and others that move the bands' limits about.
const float SCALES[] = {0.152243f, 0.05f, 0.6f, 0.012f};

constexpr int SEGMENTS = 28;
constexpr int FRAMES_PER_SEGMENT = 36;

template <typename T, size_t N>
const T &pick(std::mt19937 &rng, const T (&table)[N])
{
    return table[rng() % N];
}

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
            height_map[x + size_t(y) * size.w] = uint8_t(h < 0 ? 0 : h > 255 ? 255 : h);
            color_map[x + size_t(y) * size.w] = uint8_t(rng());
        }
    for (int i = 0; i < 256; i++) {
        palette_r[i] = uint8_t(rng());
        palette_g[i] = uint8_t(rng());
        palette_b[i] = uint8_t(rng());
    }
}

// The horizon moved by hand: the camera's own climb is left out, so the eye
// stays where the walk put it, and the frustum and sky row follow.
void settle_horizon()
{
    const int target = horizon_target;
    horizon_target = horizon_row;
    update_horizon();
    horizon_target = target;
}

// Far off the window on either side, as repeated Up and Down presses leave it.
int far_horizon(std::mt19937 &rng)
{
    const int far[] = {-3000, -250, 700, 4000, 90000, -2000000, 1500000000};
    return pick(rng, far) + int(rng() % 11) - 5;
}

// Eye positions beyond any int (the range branch of map_index), very far,
// negative, and not finite.
float far_position(std::mt19937 &rng)
{
    const float far[] = {-0.5f,  0.75f,   -1.0f,  -3e9f, 3e9f, 2147483520.0f,
                         1e12f,  -7e20f,  -2147483648.0f,
                         std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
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
        eye_x = advance_position(eye_x, speed, dir_x);
        eye_y = advance_position(eye_y, speed, dir_y);
        if (horizon_row != horizon_target) {
            horizon_row += horizon_row < horizon_target ? 1 : -1;
            update_horizon();
        }
    } else if (action < 55) {
        heading = int(unsigned(heading + (rng() % 2 ? 32 : 4064) + rng() % 3 * 512) & 4095u);
        update_heading();
    } else if (action < 65) {
        horizon_row = rng() % 3 ? horizon_row + (rng() % 2 ? 5 : -5) : far_horizon(rng);
        settle_horizon();
    } else if (action < 69) {
        // Row 0's ray level at a whole eye height: it meets cells of that
        // height exactly, which must not paint.
        horizon_row = 0;
        eye_height = float(40 + rng() % 160);
        settle_horizon();
    } else if (action < 71) {
        // A sky row set by hand, anywhere in the window: columns whose
        // terrain ends below it keep the rows between as they were.
        sky_base_row = int(rng() % unsigned(view_height + 1));
        set_prefill_sizes();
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
        const size2 size = pick(rng, VIEW_SIZES);
        view_width = size.w;
        view_height = size.h;
        view_resize();
        update_heading();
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

// Every lane width the build has, each on a walk of its own: the sixteen
// AVX-512 and eight AVX2 lanes where the processor has them, the four that
// every x86-64 one has, and the column renderers, the one-lane path.
class LaneWidthIdentity : public testing::TestWithParam<int> {};

TEST_P(LaneWidthIdentity, RandomWalkMatchesTheOracle)
{
    const int lanes = GetParam();
    if (!select_march_lanes(lanes))
        GTEST_SKIP() << "no " << lanes << "-lane march on this processor";
    walk_from(20240606u + unsigned(lanes == 16 ? 4 : lanes == 8 ? 1 : lanes == 4 ? 2 : 3));
    ASSERT_TRUE(select_march_lanes(widest_march_lanes()));
}

INSTANTIATE_TEST_SUITE_P(Lanes, LaneWidthIdentity, testing::Values(16, 8, 4, 1));

// Bilinear frames of a window so wide that the bands hold no step: the
// sixteen lanes draw them as plain frames, which they must equal, at every
// density and with and without depth.
TEST_P(LaneWidthIdentity, BilinearFramesWithEmptyBandsMatchTheOracle)
{
    const int lanes = GetParam();
    if (!select_march_lanes(lanes))
        GTEST_SKIP() << "no " << lanes << "-lane march on this processor";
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
            ASSERT_EQ(march.near_end, 0) << camera_text();
            ASSERT_EQ(march.middle_end, 0) << camera_text();
            eye_x += 3.0f;
            heading = (heading + 40) & 4095;
            update_heading();
            const bool depth = f % 2;
            const std::string diff = check_frame(rng, depth, true, false);
            ASSERT_EQ(diff, "") << "depth " << depth << ": " << camera_text();
        }
    }
    ASSERT_TRUE(select_march_lanes(widest_march_lanes()));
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

// The dispatch takes the widths the build and the processor have, refuses
// every other and leaves the table as it was; only eight and sixteen lanes
// lead into the AVX2 and AVX-512 code.
TEST(MarchDispatch, SelectsOnlyWidthsThatExist)
{
    const int widest = widest_march_lanes();
    const struct {
        int lanes;
        bool taken;
    } cases[] = {{1, true}, {4, widest >= 4}, {8, widest >= 8}, {16, widest >= 16}, {0, false},
                 {2, false}, {32, false}, {-4, false}};
    for (const auto &c : cases) {
        ASSERT_TRUE(select_march_lanes(1));
        EXPECT_EQ(select_march_lanes(c.lanes), c.taken) << c.lanes << " lanes";
        EXPECT_EQ(march_table.lanes, c.taken ? c.lanes : 1) << c.lanes << " lanes";
        EXPECT_EQ(march_table.render_wide != nullptr, c.taken && c.lanes >= 8) << c.lanes;
    }
    ASSERT_TRUE(select_march_lanes(widest));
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

#if defined(__x86_64__)
// The eight-lane wrap against the truncating remainder wrapped into the map,
// on multiples of the size and beside them (where its quotient is off by
// one), at the int limits and at random, for small and very large sizes.
[[gnu::target("avx2")]] void wide_wrap_of(const int32_t *v, int size, int32_t *out)
{
    const __m256i r = wrap_lanes(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(v)),
                                 _mm256_set1_pd(size), _mm256_set1_pd(1.0 / size),
                                 _mm256_set1_epi32(size));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), r);
}

TEST(RendererIdentity, WideWrapMatchesTheRemainder)
{
    if (widest_march_lanes() < 8)
        GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 rng(11u);
    const int sizes[] = {1, 3, 37, 300, 500, 640, 4097, (1 << 21) + 1, 33554467, (1 << 29) - 3};
    for (int size : sizes) {
        std::vector<int32_t> values = {INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1, 0, -1, 1};
        for (int i = 0; i < 40000; i++) {
            const int64_t k = int64_t(int32_t(rng())) / size;
            const int64_t near = k * size + int64_t(rng() % 3) - 1;
            values.push_back(near >= INT32_MIN && near <= INT32_MAX ? int32_t(near) : int32_t(rng()));
            values.push_back(int32_t(rng()));
        }
        while (values.size() % 8)
            values.push_back(0);
        for (size_t i = 0; i < values.size(); i += 8) {
            int32_t got[8];
            wide_wrap_of(&values[i], size, got);
            for (int k = 0; k < 8; k++) {
                const int64_t want = ((int64_t(values[i + k]) % size) + size) % size;
                ASSERT_EQ(got[k], want) << values[i + k] << " wrapped into " << size;
            }
        }
    }
}

// The step-to-step wrap of the lanes: from the last truncation's wrap it
// must give the remainder wrapped into the map wherever it does not flag a
// jump, and flag exactly the lanes that moved more than the map's size.
// The same template serves every lane type; it is run in four lanes, eight
// values as two halves.
void lane_wrap_step_of(const int32_t *t, int32_t *last, int32_t *wrapped, int size, int32_t *far)
{
    for (int half = 0; half < 8; half += 4) {
        alignas(16) int32_t a[4], l[4], w[4];
        std::copy(t + half, t + half + 4, a);
        std::copy(last + half, last + half + 4, l);
        std::copy(wrapped + half, wrapped + half + 4, w);
        __m128i last_t = sse2_lanes::load(l), wraps = sse2_lanes::load(w);
        __m128i flags = sse2_lanes::zero();
        wrap_step<sse2_lanes>(sse2_lanes::load(a), last_t, wraps, sse2_lanes::iset(size), flags);
        sse2_lanes::store(l, last_t);
        sse2_lanes::store(w, wraps);
        sse2_lanes::store(a, flags);
        std::copy(l, l + 4, last + half);
        std::copy(w, w + 4, wrapped + half);
        std::copy(a, a + 4, far + half);
    }
}

TEST(RendererIdentity, LaneWrapStepFollowsTheRemainder)
{
    std::mt19937 rng(12u);
    auto wrap = [](int64_t v, int size) { return int32_t(((v % size) + size) % size); };
    for (int size : {1, 3, 37, 300, 500, 4097}) {
        int32_t last[8], wrapped[8];
        for (int k = 0; k < 8; k++) {
            last[k] = int32_t(rng() % 2000001) - 1000000;
            wrapped[k] = wrap(last[k], size);
        }
        for (int i = 0; i < 20000; i++) {
            int32_t t[8], far[8];
            int64_t moves[8];
            for (int k = 0; k < 8; k++) {
                // Mostly steps within a size either way, now and then a jump.
                const int64_t reach = rng() % 50 ? size : 40 * int64_t(size) + 100;
                moves[k] = int64_t(rng() % uint32_t(2 * reach + 1)) - reach;
                t[k] = int32_t(last[k] + moves[k]);
            }
            lane_wrap_step_of(t, last, wrapped, size, far);
            for (int k = 0; k < 8; k++) {
                const bool jumped = moves[k] > size || moves[k] < -size;
                ASSERT_EQ(far[k] != 0, jumped) << "a move of " << moves[k] << " on " << size;
                if (!jumped)
                    ASSERT_EQ(wrapped[k], wrap(t[k], size)) << t[k] << " wrapped into " << size;
                else
                    wrapped[k] = wrap(t[k], size);  // as the march takes the whole wrap
            }
        }
    }
}
#endif

TEST(RendererIdentity, FramesAllocateNothing)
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
