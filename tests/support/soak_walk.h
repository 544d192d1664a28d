// The headless soak shared by both programs' tests: a seeded random walk of
// keys, frames and window sizes through the shell's handlers, every frame checked.
#pragma once
#include "config/config.h"
#include "shell/shell.h"
#include "shell/shell_window.h"
#include "terrain/terrain.h"
#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace soak {

// The raw engine output reduced by modulo: the same walk on every platform.
struct rng {
    std::mt19937 engine;
    explicit rng(uint32_t seed) : engine(seed) {}
    int below(int n) { return int(engine() % uint32_t(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool percent(int p) { return below(100) < p; }
};

// The storage failure path ends the process with status 0, which would read
// as a pass: inside the walk any exit is a failure.
inline bool &walk_running()
{
    static bool running = false;
    return running;
}
inline void exit_guard()
{
    if (walk_running()) {
        std::fputs("the process ended inside the soak\n", stderr);
        std::_Exit(1);
    }
}
inline void install_exit_guard()
{
    static bool installed = false;
    if (!installed)
        std::atexit(exit_guard);
    installed = true;
}

// Palette entry k of the map's indices: red at 170 and up keeps every
// terrain colour, and every blend of them, apart from the sky (red <= 143).
inline void set_soak_palette()
{
    for (int k = 0; k < 256; k++) {
        palette_r[k] = uint8_t(170 + k % 80);
        palette_g[k] = uint8_t(k * 37);
        palette_b[k] = uint8_t(k * 91 + 5);
    }
}

// Hills and noise around a flat sea at height 0, with every height from 0
// to 255 present; the sea makes the lowest far rows depend on the last
// steps of the march. Written through each program's own setter.
template <typename put_cell>
void make_terrain(rng &r, int width, int height, put_cell put)
{
    const double pi2 = 6.283185307179586;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            double v = 120 + 90 * std::sin(pi2 * 3 * x / width) * std::cos(pi2 * 2 * y / height) +
                       r.between(-25, 25);
            if (v < 100)
                v = 0;
            if (r.percent(1))
                v = r.percent(50) ? 0 : 255;
            int h = v < 0     ? 0
                    : v > 255 ? 255
                              : int(v);
            put(x, y, h, h / 5 + r.below(12));
        }
}

// The colours terrain may have: the palette entries of the map's cells
// exactly, and per channel the range their blends can take.
struct terrain_colours {
    std::vector<uint8_t> exact = std::vector<uint8_t>(size_t(1) << 24, 0);
    int low[3] = {255, 255, 255};
    int high[3] = {0, 0, 0};

    void add_index(int k)
    {
        const int c[3] = {palette_r[k], palette_g[k], palette_b[k]};
        exact[size_t(c[0]) << 16 | size_t(c[1]) << 8 | size_t(c[2])] = 1;
        for (int i = 0; i < 3; i++) {
            low[i] = std::min(low[i], c[i]);
            high[i] = std::max(high[i], c[i]);
        }
    }
    bool has(const uint8_t *p) const { return exact[size_t(p[0]) << 16 | size_t(p[1]) << 8 | p[2]]; }
    // Weights sum to 1 up to rounding and the sum is truncated: one below
    // the lowest channel is still a blend.
    bool blend(const uint8_t *p) const
    {
        for (int i = 0; i < 3; i++)
            if (p[i] < low[i] - 1 || p[i] > high[i])
                return false;
        return true;
    }
};

inline terrain_colours colours_of(const uint8_t *indices, size_t count)
{
    terrain_colours t;
    std::vector<bool> seen(256, false);
    for (size_t i = 0; i < count; i++)
        seen[indices[i]] = true;
    for (int k = 0; k < 256; k++)
        if (seen[size_t(k)])
            t.add_index(k);
    return t;
}

// The sky backdrop's row i for a frame h rows high, computed afresh: linear
// from (143, 167, 199) to (51, 67, 95), truncated; one row gets the bottom.
inline std::vector<std::array<uint8_t, 3>> sky_rows(int h)
{
    std::vector<std::array<uint8_t, 3>> rows(static_cast<size_t>(h));
    const double last = h - 1;
    for (int i = 0; i < h; i++) {
        if (h == 1) {
            rows[0] = {143, 167, 199};
            break;
        }
        const double k = 1.0 / last;
        rows[size_t(i)] = {uint8_t(int((143 * last - 92.0 * i) * k)),
                           uint8_t(int((167 * last - 100.0 * i) * k)),
                           uint8_t(int((199 * last - 104.0 * i) * k))};
    }
    return rows;
}

// What the walk reached, so that a test can tell it went where it meant to.
struct reach {
    long frames = 0;
    long sizes = 0;
    long empty_sizes = 0;
    long key_events = 0;
    long pixels_checked = 0;
    long sky_edge_frames = 0;         // frames whose sky starts inside the window
    long long horizon_far_above = 0;  // rows above the top row
    long long horizon_far_below = 0;  // rows below row 0
    double speed_low = 0, speed_high = 0;
    int widest = 0, tallest = 0;
    bool densities[10] = {};
    bool modes[2][2] = {};
};

// Every pixel of the frame just drawn is terrain or, from sky_base_row up,
// the sky of its row; in overlay mode depths lie in [0, depth_max] and the
// sky's is 1. Returns the first fault found, or "".
inline std::string check_frame(const terrain_colours &terrain, float depth_max)
{
    const int w = view_width, h = view_height;
    std::ostringstream fault;
    if (sky_base_row < 0 || sky_base_row > h) {
        fault << "sky_base_row " << sky_base_row << " outside 0.." << h;
        return fault.str();
    }
    if (!frame_rgb || (overlay_mode && !frame_depth))
        return "no frame images";
    static int sky_height = -1;
    static std::vector<std::array<uint8_t, 3>> sky;
    if (sky_height != h) {
        sky = sky_rows(h);
        sky_height = h;
    }
    const bool blended = bilinear_mode == 1;
    const bool with_depth = overlay_mode == 1;
    for (int r = 0; r < h; r++) {
        const uint8_t *p = frame_rgb + size_t(r) * w * 3;
        const float *d = frame_depth + size_t(r) * w;
        const uint8_t *s = r >= sky_base_row ? sky[size_t(r - sky_base_row)].data() : nullptr;
        for (int c = 0; c < w; c++, p += 3, d++) {
            const bool is_sky = s && p[0] == s[0] && p[1] == s[1] && p[2] == s[2];
            if (!is_sky && !(blended ? terrain.blend(p) : terrain.has(p))) {
                fault << "pixel (" << c << ", " << r << ") is (" << int(p[0]) << ", " << int(p[1])
                      << ", " << int(p[2]) << "): neither terrain nor "
                      << (s ? "its row's sky" : "allowed below sky_base_row") << " ("
                      << sky_base_row << ")";
                return fault.str();
            }
            if (with_depth && (!(*d >= 0.0f && *d <= depth_max) || (is_sky && *d != 1.0f))) {
                fault << "depth " << *d << " at (" << c << ", " << r << ")"
                      << (is_sky ? " on sky" : "");
                return fault.str();
            }
        }
    }
    return "";
}

// Marks both frame images before a frame: black is neither terrain nor sky
// and -7 no depth, so any pixel the frame leaves unpainted shows.
inline void mark_frame()
{
    if (!view_drawable() || !frame_rgb)
        return;
    const size_t pixels = size_t(view_width) * size_t(view_height);
    std::memset(frame_rgb, 0, pixels * 3);
    std::fill(frame_depth, frame_depth + pixels, -7.0f);
}

// The camera before a frame, the frame images marked.
struct camera {
    map_pos_t x, y;
    eye_height_t z;
    int row, target;
    bool drawable;
};
inline camera before_frame()
{
    mark_frame();
    return {eye_x, eye_y, eye_height, horizon_row, horizon_target, view_drawable()};
}

// One step of forward travel along the current heading, the position's own
// arithmetic written out: float, or 32-bit wrap-around of 9.23 cells.
inline map_pos_t advanced(map_pos_t from, dir_t d)
{
    if constexpr (VIEW_IS_FIXED)
        return map_pos_t(uint32_t(from) + uint32_t(int64_t(speed) * int64_t(d)));
    else
        return map_pos_t(from + speed * d);
}

// The camera's side of a frame: one step forward, the horizon one row nearer
// its target, the height finite (float) or within its 16.16 twin (fixed).
inline std::string check_camera(const camera &before, int row_after_key)
{
    std::ostringstream fault;
    const map_pos_t x = advanced(before.x, dir_x), y = advanced(before.y, dir_y);
    if (!(eye_x == x && eye_y == y))
        fault << "eye (" << position_in_cells(eye_x) << ", " << position_in_cells(eye_y)
              << ") after a step from (" << position_in_cells(before.x) << ", "
              << position_in_cells(before.y) << ")";
    int row = row_after_key;
    if (row != horizon_target)
        row += row < horizon_target ? 1 : -1;
    if (horizon_row != row)
        fault << " horizon_row " << horizon_row << ", expected " << row;
    if constexpr (VIEW_IS_FIXED) {
        if (eye_height < -32768 || eye_height > 32767)
            fault << " eye_height " << eye_height;
    } else {
        if (!std::isfinite(eye_x) || !std::isfinite(eye_y) || !std::isfinite(eye_height))
            fault << " eye not finite: " << eye_x << ", " << eye_y << ", " << eye_height;
    }
    return fault.str();
}

// The walk. Each window size gets a share of one budget of frame work.
class walker {
public:
    walker(uint32_t seed, const terrain_colours &colours, float depth_max)
        : r(seed), terrain(colours), depth_max(depth_max)
    {
    }

    rng r;
    const terrain_colours &terrain;
    float depth_max;
    reach seen;
    std::string fault;

    bool failed() const { return !fault.empty(); }

    // A size event, with frames until its share of the budget is spent. A
    // frame costs its pixels and its columns' longest march.
    void run_size(int width, int height, long budget)
    {
        // Huge speeds with the horizon far off carry the eye millions of
        // units away, where the picture is all sky or all terrain: most
        // sizes start again from a height at which terrain meets sky (set
        // before the size event, which derives the sky's first row from it).
        if (r.percent(80))
            eye_height = eye_height_t(r.between(0, r.percent(50) ? 400 : 3000));
        on_size(width, height);
        seen.sizes++;
        if (width <= 0 || height <= 0) {
            seen.empty_sizes++;
            keys_without_frames();
            return;
        }
        if (view_width != width || view_height != height) {
            fault = "size event not taken";
            return;
        }
        seen.widest = std::max(seen.widest, width);
        seen.tallest = std::max(seen.tallest, height);
        spent = 0;
        const long first = seen.frames;
        // Where frames are cheap, first hold Up or Down (in turn) for long
        // enough to take the horizon thousands of rows out of the window.
        type('1' + r.below(9));
        // Half the sizes have the user bring the speed back to a few steps.
        if (r.percent(50))
            while (speed > 3 * SPEED_STEP || speed < -3 * SPEED_STEP)
                type(speed > 0 ? '-' : '+');
        if (budget / (long(width) * (height + 256)) >= 1200) {
            const int code = hold_up ? KEY_UP : KEY_DOWN;
            hold_up = !hold_up;
            for (int i = 0, n = r.between(600, 1000); i < n && !failed(); i++)
                press(code);
        }
        while (!failed() && spent < budget && seen.frames - first < 1500)
            act(std::max(1L, (budget - spent) / frame_cost()));
    }

private:
    long spent = 0;
    bool hold_up = true;

    static long frame_cost() { return long(view_width) * (view_height + 256 * detail); }

    // While the client area is empty keys still act but nothing is drawn.
    void keys_without_frames()
    {
        const camera before = before_frame();
        for (int i = 0, n = r.between(1, 40); i < n; i++) {
            const int pick = r.below(5);
            if (pick == 0)
                on_key_down(r.percent(50) ? KEY_UP : KEY_DOWN);
            else if (pick == 1)
                on_key_down(r.percent(50) ? KEY_LEFT : KEY_RIGHT);
            else if (pick == 2)
                on_char('1' + r.below(9));
            else if (pick == 3)
                on_char(r.percent(50) ? '+' : '-');
            else
                frame_step();
            seen.key_events++;
        }
        if (!(eye_x == before.x && eye_y == before.y))
            fault = "the camera moved while the client area was empty";
    }

    void after_frame(const camera &before, int row_after_key)
    {
        if (!before.drawable)
            return;
        seen.frames++;
        spent += frame_cost();
        fault = check_camera(before, row_after_key);
        if (failed())
            return;
        fault = check_frame(terrain, depth_max);
        if (failed())
            return;
        seen.pixels_checked += long(view_width) * view_height;
        seen.modes[overlay_mode][bilinear_mode] = true;
        seen.densities[detail] = true;
        if (sky_base_row > 0 && sky_base_row < view_height)
            seen.sky_edge_frames++;
        const long long row = horizon_row;
        seen.horizon_far_above = std::max(seen.horizon_far_above, row - (view_height - 1));
        seen.horizon_far_below = std::max(seen.horizon_far_below, -row);
        seen.speed_low = std::min(seen.speed_low, double(speed));
        seen.speed_high = std::max(seen.speed_high, double(speed));
    }

    void idle_frame()
    {
        const camera before = before_frame();
        frame_step();
        after_frame(before, before.row);
    }

    void press(int code)
    {
        camera before = before_frame();
        on_key_down(code);
        seen.key_events++;
        int row = before.row;
        if (code == KEY_UP)
            row += 5;
        else if (code == KEY_DOWN)
            row -= 5;
        if (code != KEY_PAUSE)
            after_frame(before, row);
    }

    void type(int ch)
    {
        on_char(ch);
        seen.key_events++;
    }

    // One action of the walk; `left` frames remain in this size's share.
    void act(long left)
    {
        const int pick = r.below(100);
        if (pick < 25) {
            idle_frame();
        } else if (pick < 35) {
            press(r.percent(50) ? KEY_LEFT : KEY_RIGHT);
        } else if (pick < 50) {
            // Held Up or Down: the horizon leaves the window by up to
            // thousands of rows, each press drawing its frame.
            const int code = r.percent(50) ? KEY_UP : KEY_DOWN;
            long n = r.percent(45) ? r.between(300, 1500) : r.between(1, 20);
            n = std::min(n, left);
            for (long i = 0; i < n && !failed(); i++)
                press(code);
        } else if (pick < 62) {
            // Speed: a few presses, or a long hold that makes it huge.
            const int ch = r.percent(50) ? '+' : '-';
            const int n = r.percent(20) ? r.between(1000, 40000) : r.between(1, 4);
            for (int i = 0; i < n; i++)
                type(ch);
        } else if (pick < 67) {
            press(KEY_PAUSE);
        } else if (pick < 77) {
            type('1' + r.below(9));
            // Half the sizes have the user bring the speed back to a few steps.
            if (r.percent(50))
                while (speed > 3 * SPEED_STEP || speed < -3 * SPEED_STEP)
                    type(speed > 0 ? '-' : '+');
        } else if (pick < 84) {
            type(r.percent(50) ? 'i' : 'I');
        } else if (pick < 91) {
            type(r.percent(50) ? 'o' : 'O');
        } else if (pick < 96) {
            // Idle frames that let the horizon drift back.
            for (long i = 0, n = std::min(left, long(r.between(1, 30))); i < n && !failed(); i++)
                idle_frame();
        } else {
            // Characters and key codes that are no commands.
            type(r.between(-300, 400));
            on_key_down(r.between(-5, 70000));
        }
    }
};

// One frame in each of the four modes from the camera as it stands, each
// checked; for camera values no walk of keys reaches. The camera's own step
// is checked too where its arithmetic is defined for every value (fixed).
inline std::string frames_in_every_mode(const terrain_colours &terrain, float depth_max)
{
    for (int o = 0; o < 2; o++)
        for (int b = 0; b < 2; b++) {
            overlay_mode = o;
            bilinear_mode = b;
            const camera before = before_frame();
            frame_step();
            std::string fault = VIEW_IS_FIXED ? check_camera(before, before.row) : "";
            if (fault.empty())
                fault = check_frame(terrain, depth_max);
            if (!fault.empty())
                return "overlay " + std::to_string(o) + ", bilinear " + std::to_string(b) + ": " +
                       fault;
        }
    return "";
}

// The window sizes of a walk: every one of the list (tiny, odd, ordinary,
// large and empty) and some random ones, in a random order.
inline std::vector<std::pair<int, int>> size_plan(rng &r, int random_sizes)
{
    // clang-format off
    std::vector<std::pair<int, int>> plan = {
        {1, 1},      {1, 2},      {2, 1},      {1, 200},     {320, 1},     {2, 2},     {3, 5},
        {37, 23},    {101, 67},   {321, 201},  {320, 200},   {640, 480},   {333, 777}, {1023, 1},
        {1280, 720}, {1920, 1080}, {2559, 1439}, {2560, 1440}, {0, 0},      {0, 200},   {320, 0},
    };
    // clang-format on
    for (int i = 0; i < random_sizes; i++)
        plan.push_back({r.between(1, 400), r.between(1, 300)});
    for (size_t i = plan.size() - 1; i > 0; i--)
        std::swap(plan[i], plan[size_t(r.below(int(i) + 1))]);
    return plan;
}

// The whole soak: sizes in turn, each with its share of frames. Starts from
// a set-up view with the maps in place.
inline reach run_walk(uint32_t seed, const terrain_colours &colours, float depth_max,
                      int random_sizes, long budget_per_size)
{
    install_exit_guard();
    walker w(seed, colours, depth_max);
    walk_running() = true;
    for (const std::pair<int, int> &size : size_plan(w.r, random_sizes)) {
        w.run_size(size.first, size.second, budget_per_size);
        if (w.failed())
            break;
    }
    walk_running() = false;
    EXPECT_EQ(w.fault, "") << "seed " << seed << " after " << w.seen.frames << " frames at "
                           << view_width << " x " << view_height << ", horizon_row "
                           << horizon_row << ", detail " << detail << ", overlay "
                           << overlay_mode << ", bilinear " << bilinear_mode << ", speed "
                           << speed << ", eye_height " << eye_height;
    return w.seen;
}

// What every walk must have reached, whichever program: both horizon
// ranges, the largest size and the empty ones, every mode, hundreds of
// frames whose sky begins inside the window (where a short march or a wrong
// first sky row shows); then what it did, printed.
inline void expect_walk_reach(const reach &seen)
{
    EXPECT_GT(seen.horizon_far_above, 2000);
    EXPECT_GT(seen.horizon_far_below, 2000);
    EXPECT_EQ(seen.widest, 2560);
    EXPECT_EQ(seen.tallest, 1440);
    EXPECT_GT(seen.empty_sizes, 0);
    for (int o = 0; o < 2; o++)
        for (int b = 0; b < 2; b++)
            EXPECT_TRUE(seen.modes[o][b]) << "overlay " << o << ", bilinear " << b;
    EXPECT_GT(seen.sky_edge_frames, 200);
    std::printf("%ld frames (%ld with the sky's edge in the window), %ld sizes (%ld empty), "
                "%ld key events, %ld pixels checked\n",
                seen.frames, seen.sky_edge_frames, seen.sizes, seen.empty_sizes, seen.key_events,
                seen.pixels_checked);
}

}  // namespace soak
