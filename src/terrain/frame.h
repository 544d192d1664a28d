// The frame images' set-up, shared by both programs: allocation, the cleared
// depth, the sky gradient and the pre-fill block sizes (see terrain.h).
#pragma once
#include <cstddef>
#include <cstdint>

// Frame and strip storage starts on a cache line, so that rows and strip
// columns whose sizes are whole lines start on lines too: the moves into
// the frame then read and write whole lines. Null where it cannot be had.
// Taken from malloc and moved up to the line: glibc's aligned allocations
// came from its heap where large plain ones are mapped and unmapped, and
// the frames resized by the benchmarks doubled its peak resident size.
constexpr size_t CACHE_LINE = 64;
void *allocate_on_lines(size_t bytes);
void delete_on_lines(void *p);
template <class T>
T *new_on_lines(size_t n)
{
    if (n > (SIZE_MAX - CACHE_LINE) / sizeof(T))
        return nullptr;
    return static_cast<T *>(allocate_on_lines(n * sizeof(T)));
}

// Releases the four images and allocates them again at view size; ends the
// process with the storage message when they cannot be had.
void allocate_frame_images();
void release_frame_images();
void fill_depth_clear();
void build_sky();

// sky_base_row for an eye at world height eye_z (eye_height x height_scale),
// clamped to 0..view_height; reads horizon_row and the view size.
int sky_row_for_eye(float eye_z);

// The pre-fill's two block copies, recomputed from sky_base_row.
extern size_t prefill_rgb_offset;  // bytes into frame_rgb
extern size_t prefill_rgb_bytes;
extern size_t prefill_depth_offset;  // floats into frame_depth
extern size_t prefill_depth_count;
void set_prefill_sizes();

// The pre-fill, then the column renderer of the mode for every column from
// the left, the ray steps added once per column: the frame renderers'
// reference, and their way where they have no strip.
void render_frame_by_columns(bool with_depth, bool bilinear);

// Pre-fills alone and answers true where no terrain can be drawn (no frame
// images, or bands without their weight tables): the frame renderers' guard.
bool prefill_only(bool with_depth, bool bilinear);

// Fatal message for renderer storage (frame images, tables) that cannot be
// allocated.
[[noreturn]] void storage_failed();
