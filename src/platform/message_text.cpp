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

// The code point of a valid sequence of the given length.
char32_t decode(const unsigned char *p, size_t length)
{
    if (length == 1)
        return p[0];
    char32_t c = p[0] & (0xff >> (length + 1));
    for (size_t i = 1; i < length; i++)
        c = (c << 6) | (p[i] & 0x3f);
    return c;
}

struct code_range {
    char32_t first, last;
};

// Characters drawn over the one before them: combining marks, the
// zero-width format characters, variation selectors, and the vowel and
// final jamo that join a Hangul initial. Any other mark counts one column:
// a box a little narrower than needed does no harm.
// clang-format off
constexpr code_range ZERO_WIDTH[] = {
    {0x0300, 0x036f}, {0x0483, 0x0489}, {0x0591, 0x05bd}, {0x05bf, 0x05bf}, {0x05c1, 0x05c2},
    {0x05c4, 0x05c5}, {0x05c7, 0x05c7}, {0x0610, 0x061a}, {0x064b, 0x065f}, {0x0670, 0x0670},
    {0x06d6, 0x06dc}, {0x06df, 0x06e4}, {0x06e7, 0x06e8}, {0x06ea, 0x06ed}, {0x0900, 0x0902},
    {0x093a, 0x093a}, {0x093c, 0x093c}, {0x0941, 0x0948}, {0x094d, 0x094d}, {0x0951, 0x0957},
    {0x0962, 0x0963}, {0x0e31, 0x0e31}, {0x0e34, 0x0e3a}, {0x0e47, 0x0e4e}, {0x1160, 0x11ff},
    {0x1ab0, 0x1aff}, {0x1dc0, 0x1dff}, {0x200b, 0x200f}, {0x202a, 0x202e}, {0x2060, 0x2064},
    {0x20d0, 0x20ff}, {0x302a, 0x302d}, {0x3099, 0x309a}, {0xfe00, 0xfe0f}, {0xfe20, 0xfe2f},
    {0xfeff, 0xfeff}, {0xe0001, 0xe007f}, {0xe0100, 0xe01ef},
};
// clang-format on

// East Asian wide and fullwidth characters, two columns each: Hangul,
// the CJK ideographs, kana and their punctuation, the fullwidth forms and
// the emoji blocks. Where a block mixes widths it counts two: a character
// counted too wide only makes the box narrower.
// clang-format off
constexpr code_range WIDE[] = {
    {0x1100, 0x115f}, {0x231a, 0x231b}, {0x2329, 0x232a}, {0x23e9, 0x23ec}, {0x23f0, 0x23f3},
    {0x25fd, 0x25fe}, {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267f, 0x267f}, {0x2693, 0x2693},
    {0x26a1, 0x26a1}, {0x26aa, 0x26ab}, {0x26bd, 0x26be}, {0x26c4, 0x26c5}, {0x26ce, 0x26ce},
    {0x26d4, 0x26d4}, {0x26ea, 0x26ea}, {0x26f2, 0x26f5}, {0x26fa, 0x26fd}, {0x2705, 0x2705},
    {0x270a, 0x270b}, {0x2728, 0x2728}, {0x274c, 0x274e}, {0x2753, 0x2757}, {0x2795, 0x2797},
    {0x27b0, 0x27b0}, {0x27bf, 0x27bf}, {0x2b1b, 0x2b1c}, {0x2b50, 0x2b55}, {0x2e80, 0x303e},
    {0x3041, 0x33ff}, {0x3400, 0x4dbf}, {0x4e00, 0x9fff}, {0xa000, 0xa4cf}, {0xa960, 0xa97f},
    {0xac00, 0xd7a3}, {0xf900, 0xfaff}, {0xfe10, 0xfe19}, {0xfe30, 0xfe6f}, {0xff00, 0xff60},
    {0xffe0, 0xffe6}, {0x16fe0, 0x16fe4}, {0x17000, 0x18cff}, {0x18d00, 0x18d08},
    {0x1aff0, 0x1b2ff}, {0x1f004, 0x1f004}, {0x1f0cf, 0x1f0cf}, {0x1f18e, 0x1f18e},
    {0x1f191, 0x1f19a}, {0x1f200, 0x1f2ff}, {0x1f300, 0x1f64f}, {0x1f680, 0x1f6ff},
    {0x1f7e0, 0x1f7eb}, {0x1f900, 0x1f9ff}, {0x1fa70, 0x1faff}, {0x20000, 0x2fffd},
    {0x30000, 0x3fffd},
};
// clang-format on

template <size_t N>
bool in_ranges(char32_t c, const code_range (&ranges)[N])
{
    for (const code_range &r : ranges)
        if (c >= r.first && c <= r.last)
            return true;
    return false;
}

// Columns the box's font gives a character.
int columns_of(char32_t c)
{
    if (in_ranges(c, ZERO_WIDTH))
        return 0;
    return in_ranges(c, WIDE) ? 2 : 1;
}

// What the box shows in one place: a character's bytes with the marks drawn
// over it, so that no line begins with a mark torn from its letter.
struct glyph {
    std::string bytes;
    int columns;
};
using glyph_line = std::vector<glyph>;

const char ELLIPSIS[] = "\xe2\x80\xa6";

// A line wider than MESSAGE_LONGEST_LINE columns keeps its start and its
// end, that many columns in all with the ellipsis.
void shorten_line(glyph_line &line)
{
    const int longest = MESSAGE_LONGEST_LINE;
    int total = 0;
    for (const glyph &g : line)
        total += g.columns;
    if (total <= longest)
        return;
    const int head = (longest - 1) / 2, tail = longest - 1 - head;
    size_t keep_head = 0, keep_tail = 0;
    for (int used = 0; used + line[keep_head].columns <= head;)
        used += line[keep_head++].columns;
    for (int used = 0; used + line[line.size() - 1 - keep_tail].columns <= tail;)
        used += line[line.size() - 1 - keep_tail++].columns;
    line.erase(line.begin() + long(keep_head), line.end() - long(keep_tail));
    line.insert(line.begin() + long(keep_head), glyph{ELLIPSIS, 1});
}

// One line broken into lines of at most MESSAGE_LINE_CHARS columns,
// appended to lines: at the last space that fits (or just after a full
// line), else within the word.
void wrap_line(const glyph_line &line, std::vector<std::string> &lines)
{
    const int width = MESSAGE_LINE_CHARS;
    size_t start = 0;
    for (;;) {
        size_t end = start;
        for (int used = 0; end < line.size() && used + line[end].columns <= width; end++)
            used += line[end].columns;
        size_t cut = end, resume = end;
        if (end < line.size()) {
            for (size_t i = end; i > start; i--) {
                if (line[i].bytes == " ") {
                    cut = i;
                    resume = i + 1;
                    break;
                }
            }
        }
        std::string text;
        for (size_t i = start; i < cut; i++)
            text += line[i].bytes;
        lines.push_back(text);
        if (cut == line.size())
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

}  // namespace

std::string message_box_text(const char *text)
{
    std::vector<std::string> lines;
    glyph_line line;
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
            line.push_back({REPLACEMENT, 1});
            p++;
            continue;
        }
        const std::string bytes(reinterpret_cast<const char *>(p), length);
        const int columns = columns_of(decode(p, length));
        if (columns == 0 && !line.empty())
            line.back().bytes += bytes;
        else
            line.push_back({bytes, columns});
        p += length;
    }
}
