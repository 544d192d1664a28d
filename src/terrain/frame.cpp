// The four frame images, the sky gradient and the per-frame pre-fill, the
// same in both programs. Only prefill_frame runs per frame: two block copies.
#include "terrain/frame.h"
#include "terrain/projection.h"
#include "terrain/terrain.h"
#include "platform/message.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>

size_t prefill_rgb_offset = 0;
size_t prefill_rgb_bytes = 0;
size_t prefill_depth_offset = 0;
size_t prefill_depth_count = 0;

void storage_failed()
{
    fatal_message("Erro na alocação de memória");
}

// The block from malloc sits below the line it was moved up to, its
// address in the word before that line (a malloc block is aligned to at
// least 16 bytes, so there is room for it).
void *allocate_on_lines(size_t bytes)
{
    void *raw = std::malloc(bytes + CACHE_LINE);
    if (!raw)
        return nullptr;
    const uintptr_t at = (reinterpret_cast<uintptr_t>(raw) + CACHE_LINE) & ~uintptr_t(CACHE_LINE - 1);
    void **line = reinterpret_cast<void **>(at);
    line[-1] = raw;
    return line;
}

void delete_on_lines(void *p)
{
    if (p)
        std::free(static_cast<void **>(p)[-1]);
}

void release_frame_images()
{
    delete_on_lines(frame_rgb);
    delete_on_lines(sky_rgb);
    delete_on_lines(frame_depth);
    delete_on_lines(depth_clear);
    frame_rgb = sky_rgb = nullptr;
    frame_depth = depth_clear = nullptr;
}

// Pixels of a view_width x view_height image, or 0 when the size is empty
// or so large that the colour image's byte count would not fit a size_t.
static size_t frame_pixels()
{
    if (view_width <= 0 || view_height <= 0)
        return 0;
    size_t w = size_t(view_width), h = size_t(view_height);
    if (w > SIZE_MAX / h || w * h > SIZE_MAX / (3 * sizeof(float)))
        storage_failed();
    return w * h;
}

void allocate_frame_images()
{
    release_frame_images();
    size_t pixels = frame_pixels();
    if (pixels == 0)
        return;
    frame_rgb = new_on_lines<uint8_t>(pixels * 3);
    sky_rgb = new_on_lines<uint8_t>(pixels * 3);
    frame_depth = new_on_lines<float>(pixels);
    depth_clear = new_on_lines<float>(pixels);
    if (!frame_rgb || !sky_rgb || !frame_depth || !depth_clear)
        storage_failed();
}

void fill_depth_clear()
{
    if (!depth_clear)
        return;
    size_t pixels = size_t(view_width) * size_t(view_height);
    for (size_t i = 0; i < pixels; i++)
        depth_clear[i] = 1.0f;
}

// Linear from (143, 167, 199) at row 0 to (51, 67, 95) at the top row, each
// channel truncated. The products are formed in 64 bits so that no height
// overflows them. A frame one row high has no top row to run to: its only
// row gets the bottom colour, the lightest sky, which is what sits at the
// horizon's far edge.
void build_sky()
{
    if (!sky_rgb)
        return;
    const int64_t last = view_height - 1;
    const double k = last > 0 ? 1.0 / double(last) : 0.0;
    uint8_t *row = sky_rgb;
    for (int64_t i = 0; i < view_height; i++) {
        uint8_t r = 143, g = 167, b = 199;
        if (last > 0) {
            r = uint8_t(int(double(143 * last - 92 * i) * k));
            g = uint8_t(int(double(167 * last - 100 * i) * k));
            b = uint8_t(int(double(199 * last - 104 * i) * k));
        }
        for (int c = 0; c < view_width; c++) {
            row[0] = r;
            row[1] = g;
            row[2] = b;
            row += 3;
        }
    }
}

// Float throughout, left to right. The value is clamped before it is
// converted, so a horizon far outside the window or an eye at an absurd
// height gives 0 or view_height, never an out-of-range conversion; a value
// that is not a number (an infinite eye height) gives 0.
int sky_row_for_eye(float eye_z)
{
    float bottom = frustum_bottom();
    float v = (FAR_DISTANCE - 1) / FAR_DISTANCE * eye_z - (bottom + eye_z);
    float row = float(view_width) * v / (fov_tangent * 2);
    if (!(row > 0.0f))
        return 0;
    if (row >= float(view_height))
        return view_height;
    return int(row);
}

void set_prefill_sizes()
{
    size_t w = view_width > 0 ? size_t(view_width) : 0;
    size_t rows = view_height > sky_base_row ? size_t(view_height - sky_base_row) : 0;
    size_t base = sky_base_row > 0 ? size_t(sky_base_row) : 0;
    prefill_rgb_offset = base * w * 3;
    prefill_rgb_bytes = rows * w * 3;
    prefill_depth_offset = base * w;
    prefill_depth_count = rows * w;
}

void prefill_frame(bool with_depth)
{
    if (!frame_rgb)
        return;
    std::memcpy(frame_rgb + prefill_rgb_offset, sky_rgb, prefill_rgb_bytes);
    if (with_depth)
        std::memcpy(frame_depth + prefill_depth_offset, depth_clear,
                    prefill_depth_count * sizeof(float));
}

bool prefill_only(bool with_depth, bool bilinear)
{
    // No frame images yet, or bands asked for before their weight tables
    // exist: the frame is the pre-fill alone.
    if (frame_rgb && view_width > 0 && view_height > 0 &&
        !(bilinear && (!weight_table_8 || !weight_table_4)))
        return false;
    prefill_frame(with_depth);
    return true;
}

void render_frame_by_columns(bool with_depth, bool bilinear)
{
    prefill_frame(with_depth);
    void (*render)(int, int, ray_step_t, ray_step_t) =
        with_depth ? (bilinear ? render_column_bilinear_depth : render_column_depth)
                   : (bilinear ? render_column_bilinear : render_column);
    ray_step_t dx = first_ray_dx, dy = first_ray_dy;
    for (int c = 0; c < view_width; c++) {
        render(c, horizon_row, dx, dy);
        dx = add_ray_step(dx, column_ray_ddx);
        dy = add_ray_step(dy, column_ray_ddy);
    }
}
