// The saturating conversions to int32 of both programs: a value that does
// not fit is clamped before it is truncated, and not a number gives 0.
#pragma once
#include <cstdint>

// The largest float below 2^31: a float at it or beyond saturates.
constexpr float FLOAT_BELOW_2_31 = 2147483520.0f;

// Truncation toward zero of v clamped into [low, high]. Degenerate scales
// and sizes reach here as huge or infinite values.
static inline int32_t saturate_int32(double v, int32_t low = INT32_MIN, int32_t high = INT32_MAX)
{
    if (v != v)
        return 0;
    if (v <= double(low))
        return low;
    if (v >= double(high))
        return high;
    return int32_t(v);
}

// A float blend of 16.16 heights: at or beyond FLOAT_BELOW_2_31 either way
// the int32 limit.
static inline int32_t saturate_float_int32(float v)
{
    if (!(v > -FLOAT_BELOW_2_31))
        return v != v ? 0 : INT32_MIN;
    if (v >= FLOAT_BELOW_2_31)
        return INT32_MAX;
    return int32_t(v);
}
