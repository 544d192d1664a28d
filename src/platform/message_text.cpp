// Message texts laid out for the box: invalid UTF-8 made visible byte by
// byte, long lines (a long file name) broken to fit the screen, and a text
// too long for the screen's height shortened in the middle.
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

const char ELLIPSIS[] = "\xe2\x80\xa6";

// A line of more than MESSAGE_LONGEST_LINE characters keeps its start and
// its end, that many characters in all with the ellipsis.
void shorten_line(std::vector<std::string> &chars)
{
    const size_t longest = MESSAGE_LONGEST_LINE;
    if (chars.size() <= longest)
        return;
    const size_t head = (longest - 1) / 2, tail = longest - 1 - head;
    chars.erase(chars.begin() + long(head), chars.end() - long(tail));
    chars.insert(chars.begin() + long(head), ELLIPSIS);
}

// One line of characters (each its UTF-8 bytes) broken into lines of at
// most MESSAGE_LINE_CHARS, appended to lines.
void wrap_line(const std::vector<std::string> &chars, std::vector<std::string> &lines)
{
    const size_t width = MESSAGE_LINE_CHARS;
    size_t start = 0;
    for (;;) {
        size_t cut = chars.size(), resume = cut;
        if (chars.size() - start > width) {
            cut = resume = start + width;
            for (size_t i = start + width; i > start; i--) {
                if (chars[i] == " ") {
                    cut = i;
                    resume = i + 1;
                    break;
                }
            }
        }
        std::string line;
        for (size_t i = start; i < cut; i++)
            line += chars[i];
        lines.push_back(line);
        if (cut == chars.size())
            return;
        start = resume;
    }
}

// The lines joined, those in the middle of too many given up for an
// ellipsis of their own.
std::string join_lines(const std::vector<std::string> &lines)
{
    const size_t most = MESSAGE_MAX_LINES;
    const size_t head = lines.size() > most ? most / 2 : lines.size();
    const size_t tail = lines.size() > most ? most - 1 - head : 0;
    std::string out;
    for (size_t i = 0; i < head; i++)
        out += (i ? "\n" : "") + lines[i];
    if (lines.size() > most)
        out += std::string("\n") + ELLIPSIS;
    for (size_t i = lines.size() - tail; i < lines.size(); i++)
        out += "\n" + lines[i];
    return out;
}

} // namespace

std::string message_box_text(const char *text)
{
    std::vector<std::string> lines;
    std::vector<std::string> line;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
    for (;;) {
        if (*p == '\n' || *p == 0) {
            shorten_line(line);
            wrap_line(line, lines);
            line.clear();
            if (*p == 0)
                return join_lines(lines);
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
