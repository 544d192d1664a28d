// Files from a real encoder (ImageMagick, run at test time): both adapters
// must give the pixels ImageMagick itself decodes from the same file.
#include "imagelib/img_internal.h"
#include "test_files.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

// Must agree with the 23x17 in SOURCE. The sides differ, so swapped dimensions show, and 23 leaves
// spare bits at the end of 1-bit and 4-bit rows.
const int W = 23, H = 17;

// One ImageMagick output format with its options, and what detection, the info call and the reads
// must say about the file.
struct encoder_case {
    const char *name;
    const char *file;  // output name; its extension picks the format
    const char *options;
    int code;       // detection code
    // Not the number of colours in use: a GIF reduced to 16 colours still reports 256, as does an
    // 8-bit palette TIFF with 100. A 0 also means that the indexed read must refuse.
    int colours;    // what info reports, 0 for true colour
    int slack = 0;  // allowed difference per channel
};

// Corners of four colours so that any flip or transposition shows.
const char *SOURCE = "-size 23x17 xc: -sparse-color barycentric '0,0 red 22,0 lime 0,16 blue 22,16 white'";

const encoder_case CASES[] = {
    {"gif", "a.gif", "-colors 200", IMG_GIF | IMG_COMPRESSED, 256},
    {"gif_interlaced", "b.gif", "-colors 200 -interlace GIF", IMG_GIF | IMG_COMPRESSED, 256},
    {"gif_sixteen", "c.gif", "-colors 16", IMG_GIF | IMG_COMPRESSED, 256},
    {"tiff_rgb", "a.tif", "-type TrueColor -depth 8 -compress none", IMG_TIFF, 0},
    {"tiff_rgb_lzw", "b.tif", "-type TrueColor -depth 8 -compress lzw", IMG_TIFF | IMG_COMPRESSED, 0},
    {"tiff_rgb_zip", "c.tif", "-type TrueColor -depth 8 -compress zip", IMG_TIFF | IMG_COMPRESSED, 0},
    {"tiff_palette", "d.tif", "-colors 100 -type Palette -depth 8 -compress none", IMG_TIFF, 256},
    // A 4-bit map straight from ImageMagick's 16-bit colours: it rounds them
    // to 8 bits, the adapter takes their top byte, so they may differ by one.
    {"tiff_palette4_packbits", "e.tif", "-colors 12 -type Palette -compress rle", IMG_TIFF | IMG_COMPRESSED, 16, 1},
    {"tiff_grey", "f.tif", "-colorspace Gray -depth 8 -compress none", IMG_TIFF, 256},
    {"tiff_grey_white_is_zero", "g.tif", "-colorspace Gray -depth 8 -define tiff:photometric=min-is-white",
     IMG_TIFF, 256},
    {"tiff_grey4", "h.tif", "-colorspace Gray -depth 4 -compress none", IMG_TIFF, 16},
    {"tiff_bilevel", "i.tif", "-monochrome -depth 1 -compress none", IMG_TIFF, 2},
    {"tiff_bilevel_group4", "j.tif", "-monochrome -depth 1 -compress group4", IMG_TIFF | IMG_COMPRESSED, 2},
    {"tiff_bilevel_fax3_white_is_zero", "k.tif",
     "-monochrome -depth 1 -define tiff:photometric=min-is-white -compress fax", IMG_TIFF | IMG_COMPRESSED, 2},
};

class real_encoder : public ::testing::TestWithParam<encoder_case> {};

TEST_P(real_encoder, pixels_match_imagemagick)
{
    if (!have_convert()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    const encoder_case &c = GetParam();
    std::string name = c.file;
    ASSERT_TRUE(run_convert(std::string(SOURCE) + " " + c.options + " " + name));
    // The second run makes ImageMagick decode its own file into bare RGB triples, which serve as
    // the reference. The [0] picks the first image.
    ASSERT_TRUE(run_convert(name + "[0] -depth 8 rgb:" + name + ".rgb"));
    std::string path = temp_path(name);
    std::vector<uint8_t> raw = file_bytes(path + ".rgb");  // top row first
    ASSERT_EQ(raw.size(), size_t(3 * W * H));

    int code = -1;
    ASSERT_EQ(img_format(path.c_str(), &code), IMG_OK);
    EXPECT_EQ(code, c.code);
    // The low byte is the format and IMG_COMPRESSED lies above it, so the mask chooses the right
    // adapter for compressed and plain files alike.
    bool gif = (code & 0xff) == IMG_GIF;
    // colours starts at 0 because tiff_info leaves it alone for true colour, the case whose
    // expected value is 0.
    int width = 0, height = 0, kind = -1, colours = 0;
    ASSERT_EQ(gif ? gif_info(path.c_str(), &width, &height, &kind, &colours)
                  : tiff_info(path.c_str(), &width, &height, &kind, &colours),
              IMG_OK);
    EXPECT_EQ(width, W);
    EXPECT_EQ(height, H);
    EXPECT_EQ(colours, c.colours);

    rgb_planes rgb(W * H, 0);
    ASSERT_EQ(gif ? gif_read_rgb(path.c_str(), W, H, rgb.red.data(), rgb.green.data(), rgb.blue.data())
                  : tiff_read_rgb(path.c_str(), W, H, rgb.red.data(), rgb.green.data(), rgb.blue.data()),
              IMG_OK);
    std::vector<uint8_t> index(W * H, 0);
    // The filler makes an index that points at an unwritten entry show up in the comparison below.
    std::vector<uint32_t> palette(256, 0xDEADBEEF);
    int indexed = gif ? gif_read_indexed(path.c_str(), W, H, index.data(), palette.data())
                      : tiff_read_indexed(path.c_str(), W, H, index.data(), palette.data());
    EXPECT_EQ(indexed, c.colours ? IMG_OK : IMG_ERR_KIND);

    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const uint8_t *want = &raw[size_t(3 * (y * W + x))];
            // The planes hold the bottom row first while raw holds the top row first. The first
            // pixel of the top row is at (17 - 1 - 0) * 23 = 368.
            size_t at = size_t((H - 1 - y) * W + x);
            ASSERT_NEAR(rgb.red[at], want[0], c.slack) << "x " << x << " y " << y;
            ASSERT_NEAR(rgb.green[at], want[1], c.slack) << "x " << x << " y " << y;
            ASSERT_NEAR(rgb.blue[at], want[2], c.slack) << "x " << x << " y " << y;
            if (indexed != IMG_OK) continue;
            uint8_t r, g, b, a;
            // Looking the index up in the palette must give the RGB read's value exactly. The
            // slack covers ImageMagick's rounding alone, not a difference between the two reads.
            img_unpack_color(&r, &g, &b, &a, palette[index[at]]);
            ASSERT_EQ(r, rgb.red[at]) << "x " << x << " y " << y;
            ASSERT_EQ(g, rgb.green[at]) << "x " << x << " y " << y;
            ASSERT_EQ(b, rgb.blue[at]) << "x " << x << " y " << y;
            ASSERT_EQ(a, 0);
        }
}

INSTANTIATE_TEST_SUITE_P(files, real_encoder, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<encoder_case> &info) { return std::string(info.param.name); });

}  // namespace
