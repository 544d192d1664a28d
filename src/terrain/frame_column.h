// One column of the frame images as the column renderers of both programs
// write it: where row 0 of column c starts and the strides up the column.
#pragma once
#include "state/state.h"
#include <cstddef>
#include <cstdint>

struct frame_out {
    uint8_t *rgb;
    float *depth;
    size_t rgb_stride, depth_stride;
};

static inline frame_out frame_column(int c)
{
    const size_t w = size_t(view_width);
    return frame_out{frame_rgb + 3 * size_t(c), frame_depth + size_t(c), 3 * w, w};
}
