// The text a message box shows: invalid UTF-8 and control bytes visible one
// by one, valid text untouched, long lines broken to the box's width.
#include "platform/message_text.h"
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
        {"a\xe2\x82", "a" + FFFD + FFFD},                // cut short
        {"\xc0\xaf", FFFD + FFFD},                       // overlong
        {"\xed\xa0\x80", FFFD + FFFD + FFFD},            // surrogate
        {"\xf4\x90\x80\x80", repeat(FFFD, 4)},           // above U+10FFFF
        {"\xf0\x9f\x97\xbb", "\xf0\x9f\x97\xbb"},         // four bytes, valid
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

} // namespace
