// Number types of the view state, under the one switch that tells the two
// programs apart: float positions and heights, or 9.23 / 16.16 integers.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

#ifdef VOXEL_FIXED

typedef uint32_t map_pos_t;     // 9.23 map position in cells; wraps every 512 cells
typedef int32_t ray_step_t;     // 9.23 ray increment, two's complement
typedef int32_t dir_t;          // 16.16 sine or cosine
typedef int32_t sin_entry_t;    // 16.16 sine table entry
typedef int32_t eye_height_t;   // whole height units
typedef int32_t speed_t;        // 1/128 cell per frame
typedef int32_t height_cell_t;  // 16.16 height of a map cell
typedef int32_t step_height_t;  // 16.16 height_step, march_limit
typedef int32_t edge_scale_t;   // edge_ray_scale, a whole number

constexpr bool VIEW_IS_FIXED = true;
constexpr bool VIEW_HAS_DETAIL = false;
constexpr map_pos_t EYE_X_START = 250u << 23;
constexpr eye_height_t EYE_HEIGHT_START = 190;
constexpr speed_t SPEED_START = 256;
constexpr speed_t SPEED_STEP = 32;

// Positions wrap modulo 2^32: all of this is unsigned arithmetic.
inline map_pos_t advance_position(map_pos_t pos, speed_t s, dir_t d)
{
    return pos + uint32_t(s) * uint32_t(d);
}
inline ray_step_t add_ray_step(ray_step_t a, ray_step_t b)
{
    return int32_t(uint32_t(a) + uint32_t(b));
}
inline bool speed_is_zero(speed_t s) { return s == 0; }
inline double position_in_cells(map_pos_t pos) { return double(pos) * (1.0 / 8388608.0); }
inline double direction_as_number(dir_t d) { return double(d); }

#else

typedef float map_pos_t;
typedef float ray_step_t;
typedef float dir_t;
typedef float sin_entry_t;
typedef float eye_height_t;
typedef float speed_t;
typedef uint8_t height_cell_t;
typedef float step_height_t;
typedef float edge_scale_t;

constexpr bool VIEW_IS_FIXED = false;
constexpr bool VIEW_HAS_DETAIL = true;
constexpr map_pos_t EYE_X_START = 250.0f;
constexpr eye_height_t EYE_HEIGHT_START = 190.0f;
constexpr speed_t SPEED_START = 1.0f;
constexpr speed_t SPEED_STEP = 1.0f;

inline map_pos_t advance_position(map_pos_t pos, speed_t s, dir_t d) { return pos + s * d; }
inline ray_step_t add_ray_step(ray_step_t a, ray_step_t b) { return a + b; }
// +0.0 and -0.0 both count as a standing camera.
inline bool speed_is_zero(speed_t s)
{
    uint32_t bits;
    std::memcpy(&bits, &s, sizeof bits);
    return (bits & 0x7fffffffu) == 0;
}
inline double position_in_cells(map_pos_t pos) { return double(pos); }
inline double direction_as_number(dir_t d) { return double(d); }

#endif
