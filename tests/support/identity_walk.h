// The moves of the identity tests' random walk that both programs share:
// flying, turning, the horizon keys, the eye at a cell's height, a sky row
// set by hand, window sizes and picks from a table. Each program's walk adds
// the moves its number types differ in.
#pragma once
#include <cstdint>
#include <random>
#include "state/state.h"
#include "support/hwy_targets.h"
#include "terrain/frame.h"
#include "terrain/march/march.h"
#include "terrain/terrain.h"

namespace identity_walk {

struct size2 {
    int w, h;
};

// Odd and even windows, one-pixel ones, and a wide one whose bands are empty.
// clang-format off
const size2 VIEW_SIZES[] = {{120, 75}, {121, 77}, {64, 40}, {33, 61}, {1, 1},
                            {2, 3},    {1300, 4}, {16, 481}, {200, 48}};
// clang-format on
// The demo scale and others that move the bands' limits about.
const float SCALES[] = {0.152243f, 0.05f, 0.6f, 0.012f};

template <typename T, size_t N>
const T &pick(std::mt19937 &rng, const T (&table)[N])
{
    return table[rng() % N];
}

// The horizon moved by hand: the camera's own climb is left out, so the eye
// stays where the walk put it, and the frustum and sky row follow.
inline void settle_horizon()
{
    const int target = horizon_target;
    horizon_target = horizon_row;
    update_horizon();
    horizon_target = target;
}

// A small turn either way, now and then by a quarter turn more.
inline void turn(std::mt19937 &rng)
{
    heading = int(unsigned(heading + (rng() % 2 ? 32 : 4064) + rng() % 3 * 512) & 4095u);
    update_heading();
}

// An Up or Down press, or the horizon far off the window on either side, as
// repeated presses leave it (FAR: the far rows this program can reach).
template <size_t N>
void move_horizon(std::mt19937 &rng, const int (&far)[N])
{
    horizon_row = rng() % 3 ? horizon_row + (rng() % 2 ? 5 : -5) : pick(rng, far) + int(rng() % 11) - 5;
    settle_horizon();
}

// Row 0's ray level at a whole eye height: it meets cells of that height
// exactly, which must not paint.
inline void eye_at_cell_height(std::mt19937 &rng)
{
    horizon_row = 0;
    eye_height = decltype(eye_height)(40 + rng() % 160);
    settle_horizon();
}

// A sky row set by hand, anywhere in the window: columns whose terrain ends
// below it keep the rows between as they were.
inline void sky_row_by_hand(std::mt19937 &rng)
{
    sky_base_row = int(rng() % unsigned(view_height + 1));
    set_prefill_sizes();
}

// Another window size.
inline void resize(std::mt19937 &rng)
{
    const size2 size = pick(rng, VIEW_SIZES);
    view_width = size.w;
    view_height = size.h;
    view_resize();
    update_heading();
}

// A walk at each Highway target the build has and the machine runs, and at
// the column renderers, the one-lane path.
class at_each_target : public at_built_target {
protected:
    void SetUp() override
    {
        at_built_target::SetUp();
        select_march(GetParam() == ONE_LANE);
    }
    void TearDown() override { select_march(false); }

    // The walk's seed goes by the march's width (sixteen lanes at AVX3,
    // eight at AVX2, four at SSE4 and NEON, one by columns), so that each
    // width meets walks of its own.
    unsigned seed_offset() const
    {
        const int lanes = GetParam() == ONE_LANE ? 1 : target_march_lanes();
        return unsigned(lanes == 16  ? 4
                        : lanes == 8 ? 1
                        : lanes == 4 ? 2
                                     : 3);
    }
};

}  // namespace identity_walk
