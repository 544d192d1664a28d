// The float program's map wrap without a division: the truncating remainder
// of map_index by mask or by multiplication. Called per ray step.
#pragma once
#include <cstdint>

// The truncating remainder of map_index, wrapped into 0..size - 1, without a
// division: a mask for a power of two, else Lemire's multiply-based
// remainder, exact for every 32-bit value.
static inline uint32_t wrap_remainder(uint32_t a, uint64_t magic, uint32_t size)
{
    const uint64_t low = magic * a;
    return uint32_t((static_cast<unsigned __int128>(low) * size) >> 64);
}

static inline int wrap_cell(int i, bool by_mask, uint32_t mask, uint64_t magic, int size)
{
    if (by_mask)
        return int(uint32_t(i) & mask);
    const uint32_t a = i < 0 ? 0u - uint32_t(i) : uint32_t(i);
    const uint32_t r = wrap_remainder(a, magic, uint32_t(size));
    return i < 0 && r != 0 ? size - int(r) : int(r);
}

static inline bool fits_int(float pos)
{
    return pos >= -2147483648.0f && pos < 2147483648.0f;
}
