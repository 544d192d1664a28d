// Message texts laid out for the box: invalid UTF-8 made visible byte by
// byte, and long lines (a long file name) broken to fit the screen.
#include "platform/message_text.h"
#include <vector>

namespace {

const char REPLACEMENT[] = "\xef\xbf\xbd";

// Length of the valid UTF-8 sequence that starts at p (the shortest forms
// only, no surrogates, nothing above U+10FFFF), or 0.
size_t utf8_length(const unsigned char *p)
{
    unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    unsigned char low = 0x80, high = 0xbf;
    size_t length;
    if (c >= 0xc2 && c <= 0xdf) {
        length = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        length = 3;
        if (c == 0xe0)
            low = 0xa0;
        if (c == 0xed)
            high = 0x9f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        length = 4;
        if (c == 0xf0)
            low = 0x90;
        if (c == 0xf4)
            high = 0x8f;
    } else {
        return 0;
    }
    if (p[1] < low || p[1] > high)
        return 0;
    for (size_t i = 2; i < length; i++)
        if (p[i] < 0x80 || p[i] > 0xbf)
            return 0;
    return length;
}

// One line of characters (each its UTF-8 bytes) broken into lines of at
// most MESSAGE_LINE_CHARS, appended to out.
void wrap_line(const std::vector<std::string> &chars, std::string &out)
{
    const size_t width = MESSAGE_LINE_CHARS;
    size_t start = 0;
    while (chars.size() - start > width) {
        size_t cut = start + width, resume = cut;
        for (size_t i = start + width; i > start; i--) {
            if (chars[i] == " ") {
                cut = i;
                resume = i + 1;
                break;
            }
        }
        for (size_t i = start; i < cut; i++)
            out += chars[i];
        out += '\n';
        start = resume;
    }
    for (size_t i = start; i < chars.size(); i++)
        out += chars[i];
}

} // namespace

std::string message_box_text(const char *text)
{
    std::string out;
    std::vector<std::string> line;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    for (;;) {
        if (*p == '\n' || *p == 0) {
            wrap_line(line, out);
            line.clear();
            if (*p == 0)
                return out;
            out += '\n';
            p++;
            continue;
        }
        size_t length = utf8_length(p);
        bool control = length == 1 && (*p < 0x20 || *p == 0x7f);
        if (length == 0 || control) {
            line.emplace_back(REPLACEMENT);
            p++;
        } else {
            line.emplace_back(reinterpret_cast<const char *>(p), length);
            p += length;
        }
    }
}
