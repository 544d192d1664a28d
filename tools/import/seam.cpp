// Cross-fade of the overlap: tile cell i < b takes mostly cell n + i (which
// follows cell n - 1, the tile's last) and fades to cell i itself by i = b,
// so both the wrap seam and the end of the fade are continuous.
#include "import/seam.h"
#include <cstddef>

static float seam_weight(int i, int blend)
{
    float t = float(i + 1) / float(blend + 1);
    return t * t * (3.0f - 2.0f * t);
}

std::vector<float> seam_blend(const std::vector<float> &values, int width, int height, int channels,
                              int blend_x, int blend_y)
{
    const int nx = width - blend_x, ny = height - blend_y;
    const size_t c = size_t(channels);
    std::vector<float> across(size_t(nx) * size_t(height) * c);
    for (int y = 0; y < height; y++) {
        const float *row = values.data() + size_t(y) * size_t(width) * c;
        float *dst = across.data() + size_t(y) * size_t(nx) * c;
        for (int x = 0; x < nx; x++)
            for (size_t k = 0; k < c; k++) {
                float v = row[size_t(x) * c + k];
                if (x < blend_x) {
                    float w = seam_weight(x, blend_x);
                    v = row[size_t(x + nx) * c + k] * (1.0f - w) + v * w;
                }
                dst[size_t(x) * c + k] = v;
            }
    }
    std::vector<float> tile(size_t(nx) * size_t(ny) * c);
    const size_t line = size_t(nx) * c;
    for (int y = 0; y < ny; y++) {
        const float *own = across.data() + size_t(y) * line;
        float *dst = tile.data() + size_t(y) * line;
        if (y >= blend_y) {
            for (size_t i = 0; i < line; i++)
                dst[i] = own[i];
            continue;
        }
        const float *far = across.data() + size_t(y + ny) * line;
        float w = seam_weight(y, blend_y);
        for (size_t i = 0; i < line; i++)
            dst[i] = far[i] * (1.0f - w) + own[i] * w;
    }
    return tile;
}
