// The text a message box shows: invalid UTF-8 and control bytes visible one
// by one, valid text untouched, long lines broken to the box's width.
#include "platform/message_text.h"
#include "platform/message.h"
#include <gtest/gtest.h>
#include <string>

namespace {

const std::string FFFD = "\xef\xbf\xbd";

std::string repeat(const std::string &s, int n)
{
    std::string out;
    for (int i = 0; i < n; i++)
        out += s;
    return out;
}

TEST(MessageText, EveryByteVisibleAndLinesWithinTheWidth)
{
    const std::string name(150, 'x');
    const struct {
        std::string text, shown;
    } cases[] = {
        {"Erro na leitura do arquivo voxel.dat\nFalta de defini\xc3\xa7\xc3\xa3o do mapa",
         "Erro na leitura do arquivo voxel.dat\nFalta de defini\xc3\xa7\xc3\xa3o do mapa"},
        // Bytes that are no UTF-8 once vanished from the box.
        {"Alt\xffuras.PCX", "Alt" + FFFD + "uras.PCX"},
        {"\xe9t\xe9.pcx", FFFD + "t" + FFFD + ".pcx"},
        {"a\xe2\x82", "a" + FFFD + FFFD},          // cut short
        {"\xc0\xaf", FFFD + FFFD},                 // overlong
        {"\xed\xa0\x80", FFFD + FFFD + FFFD},      // surrogate
        {"\xf4\x90\x80\x80", repeat(FFFD, 4)},     // above U+10FFFF
        {"\xf0\x9f\x97\xbb", "\xf0\x9f\x97\xbb"},  // four bytes, valid
        {"a\tb\x7f", "a" + FFFD + "b" + FFFD},
        // A long name breaks at the space before it, then within itself.
        {"Erro na leitura do arquivo " + name,
         "Erro na leitura do arquivo\n" + name.substr(0, 60) + "\n" + name.substr(60, 60) + "\n" +
             name.substr(120)},
        {std::string(60, 'y'), std::string(60, 'y')},
        {std::string(61, 'y'), std::string(60, 'y') + "\ny"},
        {std::string(60, 'y') + " z", std::string(60, 'y') + "\nz"},
        // Width counts characters, not bytes.
        {repeat("\xc3\xa7", 60), repeat("\xc3\xa7", 60)},
        {repeat("\xc3\xa7", 61), repeat("\xc3\xa7", 60) + "\n\xc3\xa7"},
        {"\xff" + std::string(60, 'y'), FFFD + std::string(59, 'y') + "\ny"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(message_box_text(c.text.c_str()), c.shown);
    }
}

// A map name of 80 CJK characters once made a box 1026 pixels wide on a
// 640-pixel screen: width is counted in the columns the font draws, two for
// an East Asian wide or fullwidth character, none for a combining mark.
TEST(MessageText, WidthCountsDisplayedColumns)
{
    const std::string ELLIPSIS = "\xe2\x80\xa6";
    const std::string ji = "\xe5\x9c\xb0";      // U+5730, wide
    const std::string a_full = "\xef\xbc\xa1";  // U+FF21, fullwidth A
    const std::string han = "\xed\x95\x9c";     // U+D55C, a Hangul syllable
    const std::string e_acute = "e\xcc\x81";    // e and U+0301, one column
    const std::string acute = "\xcc\x81";
    const struct {
        std::string text, shown;
    } cases[] = {
        {"Erro na leitura do arquivo " + repeat(ji, 80) + ".pcx",
         "Erro na leitura do arquivo\n" + repeat(ji, 30) + "\n" + repeat(ji, 30) + "\n" + repeat(ji, 20) + ".pcx"},
        {repeat(ji, 30), repeat(ji, 30)},
        {repeat(ji, 31), repeat(ji, 30) + "\n" + ji},
        {repeat(a_full, 31), repeat(a_full, 30) + "\n" + a_full},
        {repeat(han, 31), repeat(han, 30) + "\n" + han},
        // Mixed: a wide character that would pass the edge goes to the next
        // line whole.
        {"a" + repeat(ji, 30), "a" + repeat(ji, 29) + "\n" + ji},
        {std::string(59, 'y') + ji, std::string(59, 'y') + "\n" + ji},
        {repeat("y" + ji, 20) + " " + repeat(ji, 3), repeat("y" + ji, 20) + "\n" + repeat(ji, 3)},
        // Combining marks take no column and stay with their letter.
        {repeat(e_acute, 60), repeat(e_acute, 60)},
        {repeat(e_acute, 61), repeat(e_acute, 60) + "\n" + e_acute},
        {std::string(59, 'y') + "e" + acute + acute + "z", std::string(59, 'y') + "e" + acute + acute + "\nz"},
        {acute + std::string(60, 'y'), acute + std::string(60, 'y')},
        {repeat(ji + acute, 31), repeat(ji + acute, 30) + "\n" + ji + acute},
        // A line of 400 columns keeps 148 and 150 around the ellipsis.
        {repeat(ji, 200), repeat(ji, 30) + "\n" + repeat(ji, 30) + "\n" + repeat(ji, 14) + ELLIPSIS +
                              repeat(ji, 15) + "\n" + repeat(ji, 30) + "\n" + repeat(ji, 30)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 90));
        EXPECT_EQ(message_box_text(c.text.c_str()), c.shown);
    }
}

// The lines "l<first>" to "l<last>", one a line.
std::string numbered_lines(int first, int last)
{
    std::string out;
    for (int i = first; i <= last; i++)
        out += (i > first ? "\n" : "") + ("l" + std::to_string(i));
    return out;
}

// A file name thousands of characters long once made the box taller than
// the screen, its OK button out of reach: the box keeps the name's start and
// end around an ellipsis, and no box has more than MESSAGE_MAX_LINES lines.
TEST(MessageText, TooLongForTheScreenShortenedInTheMiddle)
{
    const std::string ELLIPSIS = "\xe2\x80\xa6";
    const std::string x60(60, 'x');
    const std::string name = "A" + std::string(4998, 'x') + "Z.pcx";
    const struct {
        std::string text, shown;
    } cases[] = {
        // 27 + 5003 characters: the first 149 and the last 150 are kept.
        {"Erro na leitura do arquivo " + name,
         "Erro na leitura do arquivo\nA" + std::string(59, 'x') + "\n" + x60 + "\nxx" + ELLIPSIS +
             std::string(57, 'x') + "\n" + x60 + "\n" + std::string(28, 'x') + "Z.pcx"},
        // A line of MESSAGE_LONGEST_LINE characters is only wrapped.
        {std::string(300, 'y'), repeat(std::string(60, 'y') + "\n", 4) + std::string(60, 'y')},
        {std::string(301, 'y'),
         repeat(std::string(60, 'y') + "\n", 2) + std::string(29, 'y') + ELLIPSIS + std::string(30, 'y') +
             "\n" + std::string(60, 'y') + "\n" + std::string(60, 'y')},
        // Twelve lines fit; of more, the first six and the last five stay.
        {numbered_lines(1, 12), numbered_lines(1, 12)},
        {numbered_lines(1, 13), numbered_lines(1, 6) + "\n" + ELLIPSIS + "\n" + numbered_lines(9, 13)},
        {"Erro na leitura do arquivo " + repeat("a\n", 5000) + "fim",
         "Erro na leitura do arquivo a\n" + repeat("a\n", 5) + ELLIPSIS + "\n" + repeat("a\n", 4) + "fim"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        EXPECT_EQ(message_box_text(c.text.c_str()), c.shown);
    }
}

// Where no box can be shown (no display in this layer), standard error gets
// the whole text, however long.
TEST(MessageText, StandardErrorKeepsTheWholeText)
{
    const std::string text = "Erro na leitura do arquivo " + std::string(5000, 'n') + "\nfim";
    testing::internal::CaptureStderr();
    show_message(text.c_str(), "Erro");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Erro: " + text + "\n");
}

}  // namespace
