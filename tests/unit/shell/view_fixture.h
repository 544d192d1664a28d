// A set-up 320 x 200 view over a small flat map, without a window: what the
// key commands and the frame step act on. OpenGL calls find no context.
#pragma once
#include "config/config.h"
#include "shell/shell.h"
#include "shell/shell_window.h"
#include "terrain/terrain.h"
#include "support/start_values.h"
#include <gtest/gtest.h>

class set_up_view : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_start_values();

        // The first-time set-up without the terrain load: a flat 8 x 8 map.
        view_resize();
        build_sin_table();
        set_detail(1);
        update_heading();
        map_width = map_height = 8;
        delete[] height_map;
        delete[] color_map;
        height_map = new height_cell_t[64]();
        color_map = new uint8_t[64]();
        first_resize = false;
    }
    void TearDown() override { release_buffers(); }
};
