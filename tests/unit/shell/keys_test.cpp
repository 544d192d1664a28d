// Key commands against the view state they leave: sequences of keys and
// characters, each with the state it must end in.
#include "view_fixture.h"
#include <string>
#include <vector>

namespace {

// '|' Pause, '<' Left, '>' Right, '^' Up, 'v' Down; anything else is typed.
void press(const std::string &keys)
{
    // The cast in the default branch keeps a byte above 127 positive where char is signed. The
    // five marks can't be typed through this helper; a test that needs one as a character must
    // call on_char itself.
    for (char k : keys) {
        switch (k) {
        case '|': on_key_down(KEY_PAUSE); break;
        case '<': on_key_down(KEY_LEFT); break;
        case '>': on_key_down(KEY_RIGHT); break;
        case '^': on_key_down(KEY_UP); break;
        case 'v': on_key_down(KEY_DOWN); break;
        default: on_char(static_cast<unsigned char>(k)); break;
        }
    }
}

// One row of the table: the keys pressed from start_heading, then the state expected after the
// last of them. Speeds are compared exactly, which works because they move in whole steps.
struct key_case {
    const char *name;
    std::string keys;
    int start_heading;
    int heading;
    float speed;
    float saved_speed;
    int horizon_offset;  // horizon_row - horizon_target afterwards
    int detail;
    int overlay_mode;
    int bilinear_mode;
};

using key_commands = set_up_view;

TEST_F(key_commands, sequences)
{
    // Plus counts from the current speed, not the saved one, and saves its result: "++|+" goes 2,
    // 3, then 0 with 3 saved, then 1 with 1 saved. A turn is 32 of 4096 units, so left from 4080
    // gives 4112, masked to 16.
    const key_case cases[] = {
        {"nothing", "", 1024, 1024, 1, 0, 0, 1, 1, 0},
        {"pause stops and keeps the speed", "|", 1024, 1024, 0, 1, 0, 1, 1, 0},
        {"pause twice resumes", "||", 1024, 1024, 1, 1, 0, 1, 1, 0},
        {"pause then plus moves at one step", "|+", 1024, 1024, 1, 1, 0, 1, 1, 0},
        {"and a further pause keeps it", "|+|", 1024, 1024, 0, 1, 0, 1, 1, 0},
        {"plus twice, pause, plus", "++|+", 1024, 1024, 1, 1, 0, 1, 1, 0},
        {"equals is plus", "=", 1024, 1024, 2, 2, 0, 1, 1, 0},
        {"minus at the start stops for good", "-|", 1024, 1024, 0, 0, 0, 1, 1, 0},
        {"underscore is minus", "_||", 1024, 1024, 0, 0, 0, 1, 1, 0},
        {"backwards, and pause stops that too", "--|", 1024, 1024, 0, -1, 0, 1, 1, 0},
        {"128 lefts make a full turn", std::string(128, '<'), 1024, 1024, 1, 0, 0, 1, 1, 0},
        {"128 rights make a full turn", std::string(128, '>'), 1024, 1024, 1, 0, 0, 1, 1, 0},
        {"left from 4080 wraps to 16", "<", 4080, 16, 1, 0, 0, 1, 1, 0},
        {"right from 32 gives 0", ">", 32, 0, 1, 0, 0, 1, 1, 0},
        {"right from 0 gives 4064", ">", 0, 4064, 1, 0, 0, 1, 1, 0},
        {"up: five rows, one back in its frame", "^", 1024, 1024, 1, 0, 4, 1, 1, 0},
        {"down", "v", 1024, 1024, 1, 0, -4, 1, 1, 0},
        {"up twice", "^^", 1024, 1024, 1, 0, 8, 1, 1, 0},
        {"i toggles the near field", "i", 1024, 1024, 1, 0, 0, 1, 1, 1},
        {"i then I", "iI", 1024, 1024, 1, 0, 0, 1, 1, 0},
        {"o toggles the objects", "o", 1024, 1024, 1, 0, 0, 1, 0, 0},
        {"O twice", "OO", 1024, 1024, 1, 0, 0, 1, 1, 0},
        {"digit 9", "9", 1024, 1024, 1, 0, 0, 9, 1, 0},
        {"the last digit counts", "93", 1024, 1024, 1, 0, 0, 3, 1, 0},
        {"zero is no density", "40", 1024, 1024, 1, 0, 0, 4, 1, 0},
        {"other characters do nothing", "xaP\t ", 1024, 1024, 1, 0, 0, 1, 1, 0},
    };
    for (const key_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rows must not inherit state, so each gets its own set-up and teardown. The framework's
        // own pair still runs around the whole body, so the fixture has to bear two set-ups or two
        // teardowns in a row.
        SetUp();
        heading = c.start_heading;
        // The heading was written directly, so the direction has to be recomputed before any key
        // draws a frame with it.
        update_heading();
        press(c.keys);
        EXPECT_EQ(heading, c.heading);
        EXPECT_EQ(speed, c.speed);
        EXPECT_EQ(saved_speed, c.saved_speed);
        EXPECT_EQ(horizon_row - horizon_target, c.horizon_offset);
        EXPECT_EQ(detail, c.detail);
        EXPECT_EQ(overlay_mode, c.overlay_mode);
        EXPECT_EQ(bilinear_mode, c.bilinear_mode);
        // Every turn recomputed the direction.
        EXPECT_EQ(dir_x, sin_table[(heading + 1024) & 4095]);
        EXPECT_EQ(dir_y, sin_table[heading & 4095]);
        TearDown();
    }
}

TEST_F(key_commands, pause_counts_negative_zero_as_standing)
{
    // Negative zero equals zero, so pause must take the resuming branch. A saved 3 differs from
    // the start speed, which shows where the result came from.
    speed = -0.0f;
    saved_speed = 3;
    press("|");
    EXPECT_EQ(speed, 3.0f);
}

TEST_F(key_commands, codes_from_128_up_do_nothing)
{
    // '+' + 128 and a byte that would be '9' in its low seven bits.
    on_char('+' + 128);
    // '9' + 128 is 185; cut to seven bits it would be 57, '9' again, and detail would become 9.
    on_char('9' + 128);
    on_char(-1);
    EXPECT_EQ(speed, SPEED_START);
    EXPECT_EQ(detail, 1);
}

TEST_F(key_commands, arrows_draw_a_frame_along_the_new_heading)
{
    press("<");
    // Fatal on failure, because the expected positions below are worked out for 1056. They also
    // show the order: the turn comes first, then the step along the new heading.
    ASSERT_EQ(heading, 1056);
    EXPECT_EQ(eye_x, EYE_X_START + SPEED_START * sin_table[(1056 + 1024) & 4095]);
    EXPECT_EQ(eye_y, 0.0f + SPEED_START * sin_table[1056]);

    // Holding a key: every repeat turns and advances once more.
    float y = eye_y;
    press("<<");
    EXPECT_EQ(heading, 1120);
    EXPECT_NE(eye_y, y);

    // Pause and the characters draw nothing.
    float x = eye_x;
    y = eye_y;
    press("|+-io9");
    EXPECT_EQ(eye_x, x);
    EXPECT_EQ(eye_y, y);
}

TEST_F(key_commands, up_climb_pattern_over_five_frames)
{
    // The key's own frame, then idle frames until the horizon is back.
    std::vector<float> changes;
    float before = eye_height;
    press("^");
    changes.push_back(eye_height - before);
    for (int i = 0; i < 5; i++) {
        before = eye_height;
        frame_step();
        changes.push_back(eye_height - before);
    }
    // At speed 1 the height changes by a hundredth of the horizon's offset, which runs 4, 3, 2, 1,
    // 0 as the row returns one per frame. The tolerance is needed because floats near 190 lie
    // about 1.5e-5 apart.
    const float expected[] = {-0.04f, -0.03f, -0.02f, -0.01f, 0, 0};
    ASSERT_EQ(changes.size(), 6u);
    for (int i = 0; i < 6; i++)
        EXPECT_NEAR(changes[i], expected[i], 2e-5) << "frame " << i;
    EXPECT_EQ(horizon_row, horizon_target);

    // Down climbs by the same amounts.
    before = eye_height;
    press("v");
    EXPECT_NEAR(eye_height - before, 0.04f, 2e-5);

    // A standing camera holds its height.
    press("|");
    before = eye_height;
    // Down left the offset at -4, so the first up only cancels it: -4 + 5 - 1 = 0. The second
    // leaves 4 and the idle frame 3, which would change the height if the camera were moving.
    press("^^");
    frame_step();
    EXPECT_EQ(eye_height, before);
}

TEST_F(key_commands, ignored_before_the_first_set_up)
{
    first_resize = true;
    // One key of each kind; eye_y below shows that the arrows drew no frame either.
    press("<^|+9io");
    EXPECT_EQ(heading, 1024);
    EXPECT_EQ(speed, SPEED_START);
    EXPECT_EQ(saved_speed, 0.0f);
    EXPECT_EQ(detail, 1);
    EXPECT_EQ(overlay_mode, 1);
    EXPECT_EQ(bilinear_mode, 0);
    EXPECT_EQ(eye_y, 0.0f);
    // Put back before the fixture's teardown runs.
    first_resize = false;
}

}  // namespace
