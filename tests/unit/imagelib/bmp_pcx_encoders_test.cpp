// Files written by real encoders (ImageMagick and netpbm, made at test time
// from pictures of known content) read back pixel for pixel.
#include "img_fixture.h"
#include "imagelib/imagelib.h"
#include <gtest/gtest.h>

namespace {

// Holds width * height colours. The readers deliver the bottom row first, so a comparison with
// their planes has to flip the row number.
struct picture {
    int width, height;
    std::vector<uint32_t> top_down;  // 0xRRGGBB, top row first, as PPM stores it
};

picture few_colours()  // 12 colours: fits 4- and 8-bit palettes
{
    const uint32_t cols[] = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0x00ffff, 0xff00ff,
                             0x0a141e, 0xc86432, 0x000000, 0xffffff, 0x808080, 0x400080};
    picture p{7, 5, {}};
    // A row steps through four of the colours, 3 apart, and the 5 added per row changes which
    // four. The first three rows start at 0, 5 and 10 and together already use all 12.
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            p.top_down.push_back(cols[(x * 3 + y * 5) % 12]);
    return p;
}

// Red depends on the column alone and green on the row alone, so no two pixels share a colour and
// a misplaced one shows. The largest values, 20 * 8 + 5 = 165 and 40 * 5 + 3 = 203, fit a byte;
// blue can reach 8 * 5 * 7 = 280, which the mask turns into 24.
picture many_colours()  // 54 colours: needs an 8-bit palette
{
    picture p{9, 6, {}};
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            p.top_down.push_back(uint32_t(20 * x + 5) << 16 | uint32_t(40 * y + 3) << 8 | uint32_t((x * y * 7) & 0xff));
    return p;
}

// At one bit per pixel the 11 columns need a second, partly used byte. Black falls where x + y is
// a multiple of 3, so the three rows all differ.
picture two_colours()
{
    picture p{11, 3, {}};
    for (int y = 0; y < p.height; y++)
        for (int x = 0; x < p.width; x++)
            p.top_down.push_back((x + y) % 3 ? 0xffffff : 0x000000);
    return p;
}

img_bytes ppm(const picture &p)
{
    img_bytes b;
    b.text(("P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n").c_str());
    // The shifted values still carry the higher components, so this relies on u8 storing just the
    // low eight bits.
    for (uint32_t v : p.top_down)
        b.u8(v >> 16).u8(v >> 8).u8(v);
    return b;
}

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// expanded again. The pattern must not be empty: it would match at each position and the loop
// would not end.
std::string replace_all(std::string s, const std::string &from, const std::string &to)
{
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

enum {
    EXACT = 0,
    RGB565 = 1
};  // how delivered colours compare with the picture

// One encoder run and what the readers must make of its file. The indexed read is expected to give
// IMG_OK for files that store a palette and IMG_ERR_KIND for those that store direct colours.
struct encoder_case {
    const char *name;
    const char *command;  // {in} and {out} stand for the paths
    picture (*source)();
    int code;     // detection code
    int indexed;  // result of the indexed read
    int compare;  // EXACT or RGB565
};

// Each case writes its picture as PPM, lets the encoder convert it, then checks the detected code,
// the size, the colour planes and, where the file has a palette, the index plane looked up through
// that palette.
TEST(RealEncoders, ReadBackPixelForPixel)
{
    const encoder_case cases[] = {
        {"ImageMagick BMP3 24-bit", "convert {in} -type TrueColor BMP3:{out}", many_colours, IMG_BMP, IMG_ERR_KIND, EXACT},
        {"ImageMagick BMP 24-bit, 124-byte header", "convert {in} -type TrueColor BMP:{out}", many_colours, IMG_BMP, IMG_ERR_KIND, EXACT},
        {"ImageMagick BMP3 8-bit", "convert {in} -type Palette -compress None BMP3:{out}", many_colours, IMG_BMP, IMG_OK, EXACT},
        {"ImageMagick BMP 8-bit, 124-byte header", "convert {in} -type Palette -compress None BMP:{out}", many_colours, IMG_BMP, IMG_OK, EXACT},
        {"ImageMagick BMP3 4-bit", "convert {in} -type Palette BMP3:{out}", few_colours, IMG_BMP, IMG_OK, EXACT},
        {"ImageMagick BMP3 1-bit", "convert {in} -type Bilevel BMP3:{out}", two_colours, IMG_BMP, IMG_OK, EXACT},
        {"ImageMagick BMP3 RLE8", "convert {in} -type Palette -compress RLE BMP3:{out}", few_colours, IMG_BMP | IMG_COMPRESSED, IMG_OK, EXACT},
        {"ImageMagick BMP RLE8, 124-byte header", "convert {in} -type Palette -compress RLE BMP:{out}", many_colours, IMG_BMP | IMG_COMPRESSED, IMG_OK, EXACT},
        {"ImageMagick BMP3 32-bit", "convert {in} -alpha on -define bmp3:alpha=true BMP3:{out}", many_colours, IMG_BMP, IMG_ERR_KIND, EXACT},
        {"ImageMagick BMP 32-bit bit fields", "convert {in} -alpha on BMP:{out}", many_colours, IMG_BMP | IMG_COMPRESSED, IMG_ERR_KIND, EXACT},
        {"ImageMagick BMP 16-bit 5-6-5", "convert {in} -define bmp:subtype=RGB565 BMP:{out}", many_colours, IMG_BMP | IMG_COMPRESSED, IMG_ERR_KIND, RGB565},
        {"netpbm BMP 1-bit", "ppmtobmp -bpp 1 {in} > {out}", two_colours, IMG_BMP, IMG_OK, EXACT},
        {"netpbm BMP 4-bit", "ppmtobmp -bpp 4 {in} > {out}", few_colours, IMG_BMP, IMG_OK, EXACT},
        {"netpbm BMP 8-bit", "ppmtobmp -bpp 8 {in} > {out}", many_colours, IMG_BMP, IMG_OK, EXACT},
        {"netpbm BMP 24-bit", "ppmtobmp -bpp 24 {in} > {out}", many_colours, IMG_BMP, IMG_ERR_KIND, EXACT},
        {"ImageMagick PCX 24-bit", "convert {in} -type TrueColor PCX:{out}", many_colours, IMG_PCX | IMG_COMPRESSED, IMG_ERR_KIND, EXACT},
        {"ImageMagick PCX 8-bit", "convert {in} -type Palette PCX:{out}", many_colours, IMG_PCX | IMG_COMPRESSED, IMG_OK, EXACT},
        {"netpbm PCX 16 colours", "ppmtopcx {in} > {out}", few_colours, IMG_PCX | IMG_COMPRESSED, IMG_OK, EXACT},
        {"netpbm PCX 2 colours", "ppmtopcx {in} > {out}", two_colours, IMG_PCX | IMG_COMPRESSED, IMG_OK, EXACT},
        {"netpbm PCX 8-bit", "ppmtopcx -8bit {in} > {out}", many_colours, IMG_PCX | IMG_COMPRESSED, IMG_OK, EXACT},
        {"netpbm PCX 24-bit", "ppmtopcx -24bit {in} > {out}", many_colours, IMG_PCX | IMG_COMPRESSED, IMG_ERR_KIND, EXACT},
    };
    img_temp_dir tmp;
    for (const encoder_case &c : cases) {
        SCOPED_TRACE(c.name);
        picture p = c.source();
        std::string in = tmp.write("in.ppm", ppm(p)), out = tmp.path("out.img");
        std::string command = replace_all(replace_all(c.command, "{in}", in), "{out}", out) + " 2>/dev/null";
        // A tool that is not installed also gives a nonzero status, so the test then stops here as
        // failed; it is not skipped. The tool's own message is lost because stderr is discarded.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;

        int code = -1, w = 0, h = 0;
        ASSERT_EQ(img_format(out.c_str(), &code), IMG_OK);
        EXPECT_EQ(code, c.code);
        ASSERT_EQ(img_info(out.c_str(), &w, &h, nullptr, nullptr), IMG_OK);
        size_t n = size_t(p.width) * p.height;
        std::vector<uint8_t> r(n), g(n), b(n), index(n);
        // The filler has a nonzero top byte while the wanted colours have zero there, so an entry
        // the reader left unwritten cannot pass as a match.
        std::vector<uint32_t> palette(256, 0x11111111u);
        EXPECT_EQ(w, p.width);
        EXPECT_EQ(h, p.height);
        ASSERT_EQ(img_read_rgb(out.c_str(), p.width, p.height, r.data(), g.data(), b.data()), IMG_OK);
        int indexed = img_read_indexed(out.c_str(), p.width, p.height, index.data(), palette.data());
        ASSERT_EQ(indexed, c.indexed);
        for (int y = 0; y < p.height; y++) {
            for (int x = 0; x < p.width; x++) {
                // Plane row 0 is the bottom of the picture: with 6 rows, y = 0 compares with
                // top_down row 5 and y = 5 with row 0.
                uint32_t want = p.top_down[size_t(p.height - 1 - y) * p.width + x];
                size_t at = size_t(y) * p.width + x;
                uint32_t got = uint32_t(r[at]) << 16 | uint32_t(g[at]) << 8 | b[at];
                // The encoder scales 8-bit components down by truncation;
                // the reader delivers them unscaled.
                if (c.compare == RGB565)
                    want = ((want >> 16) * 31 / 255) << 16 | (((want >> 8) & 255) * 63 / 255) << 8 |
                           (want & 255) * 31 / 255;
                // In the 5-6-5 case a red of 165 is expected as 165 * 31 / 255 = 20 and a green of
                // 203 as 203 * 63 / 255 = 50.
                EXPECT_EQ(got, want) << x << "," << y;
                if (indexed == IMG_OK) {
                    EXPECT_EQ(palette[index[at]], want) << x << "," << y;  // alpha 0
                }
            }
        }
    }
}

// Layouts the readers do not take, from the same encoders: refused cleanly.
TEST(RealEncoders, RefusedLayouts)
{
    // The field info is the expected result of img_info, and reads is the one result that both
    // read calls must give.
    struct refused {
        const char *name;
        const char *command;
        int info, reads;
    };
    // The 12-byte headers already fail in img_info. The packed PCX has a header that img_info
    // accepts, so it is refused only when its pixels are asked for.
    const refused cases[] = {
        {"netpbm BMP, 12-byte header", "ppmtobmp -os2 {in} > {out}", IMG_ERR_FORMAT, IMG_ERR_FORMAT},
        {"ImageMagick BMP2, 12-byte header", "convert {in} BMP2:{out}", IMG_ERR_FORMAT, IMG_ERR_FORMAT},
        {"netpbm PCX, one 4-bit plane", "ppmtopcx -packed {in} > {out}", IMG_OK, IMG_ERR_KIND},
    };
    img_temp_dir tmp;
    picture p = few_colours();
    size_t n = size_t(p.width) * p.height;
    for (const refused &c : cases) {
        SCOPED_TRACE(c.name);
        std::string in = tmp.write("in.ppm", ppm(p)), out = tmp.path("out.img");
        std::string command = replace_all(replace_all(c.command, "{in}", in), "{out}", out) + " 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::vector<uint8_t> r(n), g(n), b(n);
        std::vector<uint32_t> palette(256);
        EXPECT_EQ(img_info(out.c_str(), nullptr, nullptr, nullptr, nullptr), c.info);
        EXPECT_EQ(img_read_rgb(out.c_str(), p.width, p.height, r.data(), g.data(), b.data()), c.reads);
        // The red plane serves as the index plane here; it has the needed n bytes, and its content
        // is not looked at.
        EXPECT_EQ(img_read_indexed(out.c_str(), p.width, p.height, r.data(), palette.data()), c.reads);
    }
}

}  // namespace
