// Seeded hashing and periodic gradient noise for the scene generator: every
// field repeats across the 512-cell map, so the landscape tiles without seams.
#pragma once
#include <cmath>
#include <cstdint>

constexpr int SCENE_SIZE = 512;

// Integer hash (a 32-bit finaliser) of a lattice point, a seed and a stream
// number; no library generator, so the same seed gives the same bytes anywhere.
static inline uint32_t scene_hash(uint32_t x, uint32_t y, uint32_t seed, uint32_t stream)
{
    uint32_t h = seed * 0x9E3779B1u ^ stream * 0x85EBCA77u;
    h ^= x * 0xC2B2AE3Du;
    h = (h ^ (h >> 15)) * 0x2C1B3C6Du;
    h ^= y * 0x27D4EB2Fu;
    h = (h ^ (h >> 12)) * 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Uniform value in [0, 1) from a hash.
static inline float scene_unit(uint32_t h) { return float(h >> 8) * (1.0f / 16777216.0f); }

static inline float scene_fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

static inline float scene_smoothstep(float edge0, float edge1, float x)
{
    float t = (x - edge0) / (edge1 - edge0);
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return t * t * (3.0f - 2.0f * t);
}

static inline int scene_wrap(int i, int period)
{
    int r = i % period;
    return r < 0 ? r + period : r;
}

// Offset from a to b along one map axis, wrapped into [-256, 256).
static inline float scene_wrapped_delta(float a, float b)
{
    float d = b - a;
    while (d >= SCENE_SIZE / 2)
        d -= SCENE_SIZE;
    while (d < -SCENE_SIZE / 2)
        d += SCENE_SIZE;
    return d;
}

// Gradient noise on a lattice that repeats after period_u cells along u and
// period_v along v, at (u, v) in lattice units; roughly -1..1.
static inline float scene_gradient_noise_periods(float u, float v, int period_u, int period_v, uint32_t seed,
                                                 uint32_t stream)
{
    // clang-format off
    static const float GRAD[8][2] = {
        {1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f},
        {0.70710678f, 0.70710678f}, {-0.70710678f, 0.70710678f},
        {0.70710678f, -0.70710678f}, {-0.70710678f, -0.70710678f}};
    // clang-format on
    float fu = std::floor(u), fv = std::floor(v);
    int iu = int(fu), iv = int(fv);
    float du = u - fu, dv = v - fv;
    float corner[4];
    for (int c = 0; c < 4; c++) {
        int cx = c & 1, cy = c >> 1;
        uint32_t h = scene_hash(uint32_t(scene_wrap(iu + cx, period_u)),
                                uint32_t(scene_wrap(iv + cy, period_v)), seed, stream);
        const float *g = GRAD[h & 7];
        corner[c] = g[0] * (du - float(cx)) + g[1] * (dv - float(cy));
    }
    float su = scene_fade(du), sv = scene_fade(dv);
    float bottom = corner[0] + (corner[1] - corner[0]) * su;
    float top = corner[2] + (corner[3] - corner[2]) * su;
    return (bottom + (top - bottom) * sv) * 1.41421356f;
}

// The same on a lattice of period x period cells.
static inline float scene_gradient_noise(float u, float v, int period, uint32_t seed, uint32_t stream)
{
    return scene_gradient_noise_periods(u, v, period, period, seed, stream);
}

// Gradient noise along one map axis with `cells` lattice cells across the
// map; roughly -1..1. For the river's course and the valley's width.
static inline float scene_noise_1d(float t, int cells, uint32_t seed, uint32_t stream)
{
    float u = t * float(cells) / float(SCENE_SIZE);
    float fu = std::floor(u);
    int iu = int(fu);
    float du = u - fu;
    float g0 = scene_unit(scene_hash(uint32_t(scene_wrap(iu, cells)), 7, seed, stream)) * 2.0f - 1.0f;
    float g1 = scene_unit(scene_hash(uint32_t(scene_wrap(iu + 1, cells)), 7, seed, stream)) * 2.0f - 1.0f;
    float a = g0 * du, b = g1 * (du - 1.0f);
    return (a + (b - a) * scene_fade(du)) * 2.0f;
}

// One octave at map position (x, y): `cells` lattice cells across the map,
// the lattice shifted by a per-stream offset so octaves do not line up.
static inline float scene_octave(float x, float y, int cells, uint32_t seed, uint32_t stream)
{
    float off_u = scene_unit(scene_hash(stream, 1, seed, 0xA11CEu)) * float(cells);
    float off_v = scene_unit(scene_hash(stream, 2, seed, 0xA11CEu)) * float(cells);
    float scale = float(cells) / float(SCENE_SIZE);
    return scene_gradient_noise(x * scale + off_u, y * scale + off_v, cells, seed, stream);
}

// Fractal sum of `octaves` octaves from `cells` lattice cells upward; about -1..1.
static inline float scene_fbm(float x, float y, int cells, int octaves, uint32_t seed, uint32_t stream)
{
    float sum = 0.0f, amp = 1.0f, norm = 0.0f;
    for (int o = 0; o < octaves; o++) {
        sum += amp * scene_octave(x, y, cells << o, seed, stream + uint32_t(o));
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

// Ridged fractal: folded octaves give sharp crests, and each octave is
// weighted by the one before, so detail gathers on the ridges; 0..about 1.
static inline float scene_ridged(float x, float y, int cells, int octaves, uint32_t seed, uint32_t stream)
{
    float sum = 0.0f, amp = 1.0f, norm = 0.0f, weight = 1.0f;
    for (int o = 0; o < octaves; o++) {
        float r = 1.0f - std::fabs(scene_octave(x, y, cells << o, seed, stream + uint32_t(o)));
        r = r * r * weight;
        weight = r * 1.8f;
        weight = weight > 1.0f ? 1.0f : weight;
        sum += amp * r;
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}
