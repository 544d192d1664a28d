// The identity check of both programs: one frame drawn by the oracle, by frame
// composition, by a loop over the public column renderers and as
// render_terrain reports its columns, from the same scrambled frame images,
// must come out byte for byte the same.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "oracle.h"
#include "overlay/overlay.h"
#include "state/state.h"
#include "terrain/march/march.h"
#include "terrain/terrain.h"

struct frame_copy {
    std::vector<uint8_t> rgb;
    std::vector<uint8_t> depth;  // the floats' bytes: NaN patterns compare too
};

inline size_t frame_pixel_count() { return size_t(view_width) * size_t(view_height); }

inline frame_copy take_frame()
{
    frame_copy f;
    const size_t pixels = frame_pixel_count();
    f.rgb.assign(frame_rgb, frame_rgb + pixels * 3);
    const uint8_t *d = reinterpret_cast<const uint8_t *>(frame_depth);
    f.depth.assign(d, d + pixels * sizeof(float));
    return f;
}

inline void put_frame(const frame_copy &f)
{
    std::memcpy(frame_rgb, f.rgb.data(), f.rgb.size());
    std::memcpy(frame_depth, f.depth.data(), f.depth.size());
}

// Random bytes in both images: whatever a renderer leaves alone must stay
// exactly as it was, and nothing it paints may come from a previous frame.
inline frame_copy scrambled_frame(std::mt19937 &rng)
{
    frame_copy f;
    const size_t pixels = frame_pixel_count();
    f.rgb.resize(pixels * 3);
    f.depth.resize(pixels * sizeof(float));
    for (auto &b : f.rgb)
        b = uint8_t(rng());
    for (auto &b : f.depth)
        b = uint8_t(rng());
    return f;
}

// Where two frames first differ, as column, row and image; empty if equal.
inline std::string first_difference(const frame_copy &want, const frame_copy &got)
{
    for (size_t i = 0; i < want.rgb.size(); i++)
        if (want.rgb[i] != got.rgb[i]) {
            const size_t p = i / 3;
            return "frame_rgb differs at column " + std::to_string(p % size_t(view_width)) +
                   ", row " + std::to_string(p / size_t(view_width)) + ": want " +
                   std::to_string(want.rgb[i]) + ", got " + std::to_string(got.rgb[i]);
        }
    for (size_t i = 0; i < want.depth.size(); i++)
        if (want.depth[i] != got.depth[i]) {
            const size_t p = i / sizeof(float);
            return "frame_depth differs at column " + std::to_string(p % size_t(view_width)) +
                   ", row " + std::to_string(p / size_t(view_width));
        }
    return "";
}

typedef void (*identity_renderer)(int, int, ray_step_t, ray_step_t);

// The public column renderers, called as composition calls them.
inline void render_by_columns(bool with_depth, bool bilinear)
{
    identity_renderer render = with_depth
                                   ? (bilinear ? render_column_bilinear_depth : render_column_depth)
                                   : (bilinear ? render_column_bilinear : render_column);
    prefill_frame(with_depth);
    ray_step_t dx = first_ray_dx, dy = first_ray_dy;
    for (int c = 0; c < view_width; c++) {
        render(c, horizon_row, dx, dy);
        dx = add_ray_step(dx, column_ray_ddx);
        dy = add_ray_step(dy, column_ray_ddy);
    }
}

// The columns render_terrain reports, each copied out of the frame as it
// was when reported: they must come left to right, each once, and be final
// then.
struct column_report {
    frame_copy seen;
    int next = 0;  // where the next report must begin
    std::string fault;
};
inline column_report *report_in_progress = nullptr;

inline void copy_reported_columns(int c0, int n, bool)
{
    column_report &r = *report_in_progress;
    if (!r.fault.empty())
        return;
    if (c0 != r.next || n <= 0 || c0 + n > view_width) {
        r.fault = "columns " + std::to_string(c0) + " to " + std::to_string(c0 + n - 1) +
                  " reported where column " + std::to_string(r.next) + " was due";
        return;
    }
    const size_t width = size_t(view_width);
    const uint8_t *depth = reinterpret_cast<const uint8_t *>(frame_depth);
    for (size_t row = 0; row < size_t(view_height); row++) {
        const size_t p = row * width + size_t(c0);
        std::memcpy(&r.seen.rgb[p * 3], frame_rgb + p * 3, size_t(n) * 3);
        std::memcpy(&r.seen.depth[p * sizeof(float)], depth + p * sizeof(float), size_t(n) * sizeof(float));
    }
    r.next = c0 + n;
}

// render_terrain told to report its columns, from the frame images before:
// the first fault of the report, else how the reported columns differ from
// the frame wanted.
inline std::string check_report(const frame_copy &before, const frame_copy &want, bool with_depth,
                                bool bilinear)
{
    put_frame(before);
    column_report report;
    report.seen = before;
    report_in_progress = &report;
    render_terrain(with_depth, bilinear, copy_reported_columns);
    report_in_progress = nullptr;
    if (report.fault.empty() && report.next != view_width)
        report.fault = "columns reported up to " + std::to_string(report.next) + " of " +
                       std::to_string(view_width);
    return report.fault.empty() ? first_difference(want, report.seen) : report.fault;
}

// One frame in one mode three ways: the oracle, frame composition, and the
// column renderers or render_terrain's report. compose_frame runs without a GL
// context: its OpenGL calls do nothing, its terrain work is the real one.
// Returns the first difference, prefixed with the way that produced it.
inline std::string check_frame(std::mt19937 &rng, bool with_depth, bool bilinear, bool by_columns)
{
    if (frame_pixel_count() == 0)
        return "";
    const frame_copy before = scrambled_frame(rng);
    put_frame(before);
    oracle_render_frame(with_depth, bilinear);
    const frame_copy want = take_frame();

    put_frame(before);
    overlay_mode = with_depth ? 1 : 0;
    bilinear_mode = bilinear ? 1 : 0;
    compose_frame();
    std::string diff = first_difference(want, take_frame());
    if (!diff.empty())
        return "compose_frame: " + diff;

    if (by_columns) {
        put_frame(before);
        render_by_columns(with_depth, bilinear);
        diff = first_difference(want, take_frame());
        if (!diff.empty())
            return "column renderers: " + diff;
    } else {
        diff = check_report(before, want, with_depth, bilinear);
        if (!diff.empty())
            return "columns as reported: " + diff;
    }
    return "";
}

// A seeded walk of segments: each starts a scene, then every frame takes one
// step of the walk and is checked in a random mode (the column renderers on
// every third, the columns as render_terrain reports them on the others). Stops at the first frame that differs, with the camera.
template <class START, class STEP, class DESCRIBE>
void walk_against_the_oracle(unsigned seed, int segments, int frames_per_segment, START start,
                             STEP step, DESCRIBE describe)
{
    std::mt19937 rng(seed);
    int frames = 0;
    for (int segment = 0; segment < segments; segment++) {
        start(rng);
        for (int f = 0; f < frames_per_segment; f++, frames++) {
            step(rng);
            const unsigned mode = rng() % 4;
            const std::string diff = check_frame(rng, mode & 1, mode & 2, f % 3 == 0);
            ASSERT_EQ(diff, "") << "frame " << frames << ", depth " << (mode & 1)
                                << ", bilinear " << (mode >> 1) << ": " << describe();
        }
    }
    release_buffers();
}

extern long allocation_count;

// Heap allocations made by n frames of composition in every mode while the
// camera turns, flies and tilts: the frame renderers keep all they need
// from the view set-up.
inline long allocations_in_frames(int n)
{
    compose_frame();  // the first frame after a set-up may fill its tables
    const long before = allocation_count;
    for (int f = 0; f < n; f++) {
        heading = (heading + 32) & 4095;
        update_heading();
        eye_x = advance_position(eye_x, speed, dir_x);
        horizon_row += f % 2 ? 3 : -2;
        update_horizon();
        overlay_mode = f & 1;
        bilinear_mode = f >> 1 & 1;
        compose_frame();
    }
    return allocation_count - before;
}
