// A frame pixel as the renderers write it: the three colour bytes in
// memory order and a spare byte, in one 32-bit word.
#pragma once
#include <cstdint>
#include <cstring>

static inline uint32_t pack_rgb(uint8_t r, uint8_t g, uint8_t b)
{
    const uint8_t bytes[4] = {r, g, b, 0};
    uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}
