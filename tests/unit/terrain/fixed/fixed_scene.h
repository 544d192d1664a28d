// A 320 x 200 fixed-point view at the configured scale with synthetic maps
// written straight into the 512 x 512 storage; shared by the fixed tests.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>
#include "config/config.h"
#include "state/state.h"
#include "terrain/terrain.h"

constexpr uint32_t CELL = 1u << 23;

inline int32_t fixed_height(int units) { return int32_t(units * 65536); }

// Column c of frame_rgb as one row per entry: the red byte of each row.
inline std::vector<int> column_reds(int c)
{
    std::vector<int> reds(static_cast<size_t>(view_height));
    for (int r = 0; r < view_height; r++)
        reds[size_t(r)] = frame_rgb[(size_t(r) * view_width + c) * 3];
    return reds;
}

class FixedView : public ::testing::Test {
protected:
    void SetUp() override
    {
        view_width = 320;
        view_height = 200;
        height_scale = 0.152243f;
        heading = 1024;
        eye_x = EYE_X_START;
        eye_y = 0;
        eye_height = 190;
        speed = 256;
        view_resize();
        build_sin_table();
        update_heading();
        fill_heights(0);
        for (int i = 0; i < 512 * 512; i++)
            color_map[i] = 0;
        for (int i = 0; i < 256; i++) {
            palette_r[i] = uint8_t(i);
            palette_g[i] = uint8_t(255 - i);
            palette_b[i] = 7;
        }
    }

    void TearDown() override { release_buffers(); }

    static void fill_heights(int units)
    {
        for (int i = 0; i < 512 * 512; i++)
            height_map[i] = fixed_height(units);
    }

    static void set_cell(int x, int y, int units, uint8_t colour)
    {
        height_map[y * 512 + x] = fixed_height(units);
        color_map[y * 512 + x] = colour;
    }

    // Marks every row of column c so that unpainted rows can be told apart.
    static void mark_column(int c, uint8_t value)
    {
        for (int r = 0; r < view_height; r++)
            frame_rgb[(size_t(r) * view_width + c) * 3] = value;
    }
};
