// The text of a message as its box shows it: every byte visible, and lines
// short enough that the box fits on the screen.
#pragma once
#include <string>

// Longest line of a box, in characters. SDL's X11 box neither wraps nor
// clips its lines to the screen: at its font's width this keeps a box well
// inside a 640-pixel-wide screen.
constexpr int MESSAGE_LINE_CHARS = 60;

// Each byte that is not part of valid UTF-8, and each control character but
// the line break, becomes U+FFFD; lines longer than MESSAGE_LINE_CHARS break
// at their last space within that width, or within a word when it has none.
std::string message_box_text(const char *text);
