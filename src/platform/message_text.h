// The text of a message as its box shows it: every byte visible, and lines
// short enough that the box fits on the screen.
#pragma once
#include <string>

// Longest line of a box, in columns: a character of the Latin, Greek or
// Cyrillic scripts takes one, an East Asian wide or fullwidth one (CJK,
// kana, Hangul) two, a combining mark none. SDL's X11 box neither wraps nor
// clips its lines to the screen: at its font's width this keeps a box well
// inside a 640-pixel-wide screen.
constexpr int MESSAGE_LINE_CHARS = 60;

// Nor does it fit its height to the screen: a line of the text wider than
// MESSAGE_LONGEST_LINE columns (a file name thousands of characters long)
// keeps its start and end around an ellipsis, and a box of more than
// MESSAGE_MAX_LINES lines keeps its first and last lines around one. At the
// font's height that keeps the box and its button on a 480-pixel screen.
constexpr int MESSAGE_LONGEST_LINE = 5 * MESSAGE_LINE_CHARS;
constexpr int MESSAGE_MAX_LINES = 12;

// Each byte that is not part of valid UTF-8, and each control character but
// the line break, becomes U+FFFD; overlong lines are shortened in the
// middle, then lines wider than MESSAGE_LINE_CHARS columns break at their
// last space within that width, or within a word when it has none, never
// inside a character nor between a letter and its marks; a box with too
// many lines loses those in the middle.
std::string message_box_text(const char *text);
