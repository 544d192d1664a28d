// How many rows one painting step of the float march covers: the paint loop's
// float additions, run on the exact float grid once a long run shows.
#pragma once
#include <cstdint>
#include <cstring>

// The paint loop is
//     do { paint the row; if it was the last row: stop; h += s; } while (h < top);
// for one step_sum s > 0. count_paint returns the rows it paints (at least 1),
// leaves h as the loop leaves it and sets complete when the last row was
// painted. A long run is counted without its float chain: within one binade
// every sum lands on the binade's grid of spacing u, and after one addition
// inside the binade each further one adds the same multiple of u (a tie
// rounds to an even multiple, and from an even multiple every tie rounds the
// same way), so the heights are counted as integers of u until the binade's
// edge comes near; the edge itself is crossed by float additions again.

namespace paint_detail {

// Grid spacing and bounds of the binade that holds h, in units of u:
// h = v u with v in [2^23, 2^24) or (-2^24, -2^23]. limit is the largest v
// from which a step of s stays inside the binade. False for zero,
// subnormal and non-finite h.
struct binade {
    double unit, scale;  // u and 1 / u, powers of two
    int64_t limit;
};

inline double power_of_two(int e)
{
    const uint64_t bits = uint64_t(e + 1023) << 52;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Rounded up to an integer, for |x| < 2^62 (truncation already rounds a
// negative value up).
inline int64_t ceil_to_int(double x)
{
    const int64_t t = int64_t(x);
    return double(t) < x ? t + 1 : t;
}

inline bool binade_of(float h, float s, binade &b)
{
    uint32_t bits;
    std::memcpy(&bits, &h, sizeof bits);
    const int e = int(bits >> 23 & 0xFF);
    if (e == 0 || e == 0xFF)
        return false;
    b.unit = power_of_two(e - 150);
    b.scale = power_of_two(150 - e);
    // s / u is exact; the step from v stays inside while v u + s is at most
    // 2^24 u - u (positive) or -2^23 u (negative).
    const double units = double(s) * b.scale;
    if (!(units < 16777216.0))
        return false;
    const int64_t steps = ceil_to_int(units);
    b.limit = (bits >> 31) ? -8388608 - steps : 16777215 - steps;
    return true;
}

}  // namespace paint_detail

// Plain additions for the first rows: most steps paint only a few, and the
// grid's set-up pays only on long runs. After a binade edge stopped the
// grid, float additions carry the run over the edge before the next try.
constexpr int PAINT_PLAIN_ROWS = 6;
constexpr int PAINT_EDGE_ROWS = 4;

// Where the grid count stopped: the ray height, the rows counted, and
// whether the run is over (or reached the last row) or float additions must
// take over again. Returned by value: nothing of the caller's column state
// has its address taken, so it stays in registers.
struct grid_count {
    float h;
    int n;
    enum { CARRY_ON, DONE, COMPLETE } state;
};

// Entered with h < top, n rows counted and the next addition due.
[[gnu::noinline]] inline grid_count count_paint_on_grid(float h, float top, float s, int left, int n)
{
    using namespace paint_detail;
    binade b;
    if (!(s > 0.0f) || !binade_of(h, s, b) || int64_t(double(h) * b.scale) > b.limit)
        return {h, n, grid_count::CARRY_ON};
    // Two additions inside the binade: the second gives the constant step.
    const float h1 = h + s;
    if (!(h1 < top))
        return {h1, n, grid_count::DONE};
    if (++n == left)
        return {h1, n, grid_count::COMPLETE};
    const int64_t v1 = int64_t(double(h1) * b.scale);
    if (v1 > b.limit)
        return {h1, n, grid_count::CARRY_ON};
    const float h2 = h1 + s;
    if (!(h2 < top))
        return {h2, n, grid_count::DONE};
    if (++n == left)
        return {h2, n, grid_count::COMPLETE};
    int64_t v = int64_t(double(h2) * b.scale);
    const int64_t step = v - v1;
    // h < top as integers of u: v below top / u rounded up (clamped: never
    // reached inside the binade then).
    const double top_units = double(top) * b.scale;
    const int64_t top_v = top_units > 4e18 ? INT64_MAX : ceil_to_int(top_units);
    const int64_t limit = b.limit;
    for (;;) {
        if (v > limit)
            return {float(double(v) * b.unit), n, grid_count::CARRY_ON};
        v += step;
        if (v >= top_v)
            return {float(double(v) * b.unit), n, grid_count::DONE};
        if (++n == left)
            return {h, n, grid_count::COMPLETE};
    }
}

[[gnu::always_inline]] inline int count_paint(float &h, float top, float s, int left,
                                              bool &complete)
{
    float height = h;
    int n = 0, next_try = PAINT_PLAIN_ROWS;
    complete = false;
    if (left > 4) {
        // The first four additions without a branch between them: most
        // runs end within them.
        const float h1 = height + s, h2 = h1 + s, h3 = h2 + s, h4 = h3 + s;
        const int c1 = h1 < top, c2 = c1 & (h2 < top), c3 = c2 & (h3 < top), c4 = c3 & (h4 < top);
        if (!c4) {
            n = 1 + c1 + c2 + c3;
            const float ends[4] = {h1, h2, h3, h4};
            h = ends[n - 1];
            return n;
        }
        n = 4;
        height = h4;
    }
    for (;;) {
        if (++n == left) {
            complete = true;
            break;
        }
        if (n >= next_try) {
            const grid_count g = count_paint_on_grid(height, top, s, left, n);
            height = g.h;
            n = g.n;
            if (g.state == grid_count::COMPLETE) {
                complete = true;
                break;
            }
            if (g.state == grid_count::DONE)
                break;
            next_try = n + PAINT_EDGE_ROWS;
        }
        height += s;
        if (!(height < top))
            break;
    }
    h = height;
    return n;
}
