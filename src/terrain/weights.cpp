// The two bands of the near field: their step_sum limits and the bilinear
// weight tables, built once so that a band step needs no division.
#include "terrain/weights.h"
#include "terrain/saturate.h"
#include "terrain/frame.h"
#include "terrain/terrain.h"
#include <climits>
#include <new>

int32_t band_limits[2] = {0, 0};
float **weight_table_8 = nullptr;
float **weight_table_4 = nullptr;

// Clamped before the conversion: a degenerate scale can make the limit
// huge or not a number.
void set_band_limits(double limit)
{
    band_limits[0] = saturate_int32(limit * 0.45);
    band_limits[1] = saturate_int32(limit * 0.65);
}

// T[p][q] = (1 - p/(n-1)) (1 - q/(n-1)). Row 0 in double, stored single;
// the other rows scale the stored row 0, so every row is rounded once.
static float **build_table(int n, double minus_step, double step)
{
    float **table = new (std::nothrow) float *[n];
    if (!table)
        storage_failed();
    for (int p = 0; p < n; p++) {
        table[p] = new (std::nothrow) float[n];
        if (!table[p])
            storage_failed();
    }
    for (int q = 0; q < n; q++)
        table[0][q] = float(q * minus_step + 1);
    for (int p = 1; p < n - 1; p++)
        for (int q = 0; q < n; q++)
            table[p][q] = float(double(table[0][q]) * (n - 1 - p) * step);
    for (int q = 0; q < n; q++)
        table[n - 1][q] = 0.0f;
    return table;
}

void build_weight_tables()
{
    if (!weight_table_8 || !weight_table_4) {
        release_weight_tables();
        weight_table_8 = build_table(8, -1.0 / 7.0, 1.0 / 7.0);
        weight_table_4 = build_table(4, -1.0 / 3.0, 1.0 / 3.0);
    }
}

static void release_rows(float **table, int n)
{
    if (table)
        for (int p = 0; p < n; p++)
            delete[] table[p];
}

void release_weight_tables()
{
    release_rows(weight_table_8, 8);
    release_rows(weight_table_4, 4);
    delete[] weight_table_8;
    delete[] weight_table_4;
    weight_table_8 = nullptr;
    weight_table_4 = nullptr;
}
