// The keyboard commands: five keys by code and a few typed characters, acting
// on the camera and the modes. The arrows draw their frame at once.
#include "shell/shell.h"
#include "terrain/terrain.h"
#include <climits>

// Unbounded as the commands are, an int must not overflow on the way.
static int add_saturated(int value, int delta)
{
    if (delta > 0 && value > INT_MAX - delta)
        return INT_MAX;
    if (delta < 0 && value < INT_MIN - delta)
        return INT_MIN;
    return value + delta;
}

static speed_t add_speed(speed_t value, speed_t delta)
{
    if constexpr (VIEW_IS_FIXED)
        return speed_t(add_saturated(int(value), int(delta)));
    else
        return value + delta;
}

static void turn(int amount)
{
    heading = (heading + amount) & 4095;
    update_heading();
    frame_step();
}

void on_key_down(int code)
{
    if (first_resize)
        return;
    switch (code) {
    case KEY_PAUSE:
        if (!speed_is_zero(speed)) {
            saved_speed = speed;
            speed = 0;
        } else {
            speed = saved_speed;
        }
        break;
    case KEY_LEFT:
        turn(32);
        break;
    case KEY_RIGHT:
        turn(4064);
        break;
    case KEY_UP:
        horizon_row = add_saturated(horizon_row, 5);
        frame_step();
        break;
    case KEY_DOWN:
        horizon_row = add_saturated(horizon_row, -5);
        frame_step();
        break;
    default:
        break;
    }
}

void on_char(int ch)
{
    if (first_resize || ch < 0 || ch >= 128)
        return;
    switch (ch) {
    case '+':
    case '=':
        speed = add_speed(speed, SPEED_STEP);
        saved_speed = speed;
        break;
    case '-':
    case '_':
        speed = add_speed(speed, -SPEED_STEP);
        saved_speed = speed;
        break;
    case 'I':
    case 'i':
        bilinear_mode = 1 - bilinear_mode;
        break;
    case 'O':
    case 'o':
        overlay_mode = 1 - overlay_mode;
        break;
    default:
        // The fixed-point program has one density and no set_detail at all.
        if constexpr (VIEW_HAS_DETAIL) {
            if (ch >= '1' && ch <= '9')
                set_detail(ch - '0');
        }
        break;
    }
}
