// SGI and Sun raster files made at test time by ImageMagick and netpbm from
// pictures of known content, read back through the library and compared.
#include "fixture_io.h"
#include "imagelib/img_internal.h"
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// At 24 bits a row of 37 pixels is 111 bytes, so a Sun row carries one padding byte and takes 112.
constexpr int WIDE = 37;  // odd: Sun rows need padding, SGI runs cross packets
// Netpbm 11.1's pnmtorast writes the last partial byte of a 1-bit row as zero,
// so the 1-bit picture takes whole bytes (still padded to 16 bits).
constexpr int BILEVEL_WIDE = 40;
// In the 1-bit Sun file a row is 5 bytes padded to 6, so 20 rows and the 32-byte header make 152
// bytes.
constexpr int H = 20;  // a 1-bit file stays above the 128 bytes detection needs

struct rgb {
    uint8_t r, g, b;
};

// Every pixel a different colour, so 8-bit encoders must keep 24 bits.
rgb colour_pixel(int x, int y)
{
    // Red alone identifies x, rising from 3 to 219 across 37 columns. Green alone identifies y: it
    // wraps, but 25 is odd, so 20 rows give 20 different values. That makes 740 colours, more than
    // a 256-entry map can hold.
    return {uint8_t(x * 6 + 3), uint8_t(y * 25 + 5), uint8_t((x * 7 + y * 3) & 0xFF)};
}
uint8_t grey_pixel(int x, int y) { return uint8_t((x * 7 + y * 29) & 0xFF); }
// The period of 3 does not divide 8, so neighbouring bytes of a packed row differ: row 0 starts
// 0x92, 0x49, 0x24. A reader that swaps bytes or reverses bits cannot pass.
bool black_pixel(int x, int y) { return (x + y) % 3 == 0; }
const rgb FEW[5] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}, {250, 240, 230}};
// Colours come in bands four pixels wide that shift by one band per row, which gives run-length
// encoders repeats while the whole picture still fits an 8-bit map.
rgb few_pixel(int x, int y) { return FEW[(x / 4 + y) % 5]; }
// Row 0 and column 0 get alpha 0. Their colours are still compared, so a reader that blends or
// clears transparent pixels would fail.
uint8_t alpha_pixel(int x, int y) { return uint8_t((x * y * 5) & 0xFF); }

enum picture {
    COLOUR,
    GREY,
    BILEVEL,
    FEW_COLOURS,
    WITH_ALPHA
};

int width_of(picture p) { return p == BILEVEL ? BILEVEL_WIDE : WIDE; }

// Both sides of the comparison rest on this function: write_input takes its colour samples from
// here and the test checks decoded pixels against it. WITH_ALPHA falls to the default, because
// alpha is not part of what the reads return.
rgb expected(picture p, int x, int y)
{
    switch (p) {
    case GREY: {
        uint8_t v = grey_pixel(x, y);
        return {v, v, v};
    }
    case BILEVEL: {
        uint8_t v = black_pixel(x, y) ? 0 : 255;
        return {v, v, v};
    }
    case FEW_COLOURS:
        return few_pixel(x, y);
    default:
        return colour_pixel(x, y);
    }
}

// Netpbm inputs, top row first as those formats store them.
std::string write_input(picture p)
{
    const int W = width_of(p);
    bytes b;
    auto text = [&b](const std::string &s) { b.insert(b.end(), s.begin(), s.end()); };
    const std::string size = std::to_string(W) + " " + std::to_string(H) + "\n";
    if (p == BILEVEL) {
        text("P4\n" + size);
        for (int y = 0; y < H; y++)
            for (int x0 = 0; x0 < W; x0 += 8) {
                uint8_t byte = 0;
                // The leftmost pixel goes into the highest bit and a set bit means black, as P4
                // defines it. The test against W keeps the bits past the row end at zero for
                // widths that are not whole bytes.
                for (int x = x0; x < x0 + 8 && x < W; x++)
                    if (black_pixel(x, y))
                        byte |= uint8_t(0x80 >> (x - x0));
                b.push_back(byte);
            }
        return write_fixture("in.pbm", b);
    }
    if (p == GREY) {
        text("P5\n" + size + "255\n");
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                b.push_back(grey_pixel(x, y));
        return write_fixture("in.pgm", b);
    }
    // P6 has no room for a fourth sample, so the alpha picture goes out as PAM with an RGB_ALPHA
    // tuple.
    if (p == WITH_ALPHA)
        text("P7\nWIDTH " + std::to_string(W) + "\nHEIGHT " + std::to_string(H) +
             "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n");
    else
        text("P6\n" + size + "255\n");
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            rgb c = expected(p, x, y);
            b.insert(b.end(), {c.r, c.g, c.b});
            if (p == WITH_ALPHA)
                b.push_back(alpha_pixel(x, y));
        }
    return write_fixture(p == WITH_ALPHA    ? "in.pam"
                         : p == FEW_COLOURS ? "few.ppm"
                                            : "in.ppm",
                         b);
}

// The shell's "command -v" exits with zero only when it finds the name, so a missing encoder leads
// to a skipped test and not a failed one.
bool have_tool(const char *tool)
{
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// One encoder run and what the library must make of its output. In the detection code 5 stands for
// SGI and 4 for Sun, with 0x100 added when the data is run-length encoded.
struct encoder_case {
    const char *name;
    const char *tool;
    const char *args;  // between the input and the output
    bool pipe;         // netpbm writes to standard output
    picture input;
    int code;  // detection code of the result
    int read;  // result of the RGB read
};

// The names become both test names and output file names, so they must be unique and hold only
// letters, digits and underscores. The ImageMagick arguments end in a format prefix such as
// "sgi:", which must touch the output path. Without -standard, pnmtorast writes the byte-encoded
// form, which is detected but refused by both reads.
const encoder_case CASES[] = {
    {"magick_sgi_rgb_rle", "convert", "-depth 8 sgi:", false, COLOUR, 0x105, IMG_OK},
    {"magick_sgi_rgb_verbatim", "convert", "-depth 8 -compress none sgi:", false, COLOUR, 5, IMG_OK},
    {"magick_sgi_grey_rle", "convert", "-depth 8 sgi:", false, GREY, 0x105, IMG_OK},
    {"magick_sgi_rgba_rle", "convert", "-depth 8 sgi:", false, WITH_ALPHA, 0x105, IMG_OK},
    {"magick_sgi_rgba_verbatim", "convert", "-depth 8 -compress none sgi:", false, WITH_ALPHA, 5,
     IMG_OK},
    {"netpbm_sgi_rgb_rle", "pnmtosgi", "", true, COLOUR, 0x105, IMG_OK},
    {"netpbm_sgi_grey_rle", "pnmtosgi", "", true, GREY, 0x105, IMG_OK},
    {"netpbm_sgi_grey_verbatim", "pnmtosgi", "-verbatim", true, GREY, 5, IMG_OK},
    {"magick_sun_24_bit_rgb_order", "convert", "sun:", false, COLOUR, 4, IMG_OK},
    {"magick_sun_32_bit", "convert", "sun:", false, WITH_ALPHA, 4, IMG_OK},
    {"magick_sun_8_bit_map", "convert", "-type palette sun:", false, FEW_COLOURS, 4, IMG_OK},
    {"magick_sun_grey", "convert", "sun:", false, GREY, 4, IMG_OK},
    {"netpbm_sun_24_bit", "pnmtorast", "-standard", true, COLOUR, 4, IMG_OK},
    {"netpbm_sun_1_bit", "pnmtorast", "-standard", true, BILEVEL, 4, IMG_OK},
    {"netpbm_sun_8_bit_map", "pnmtorast", "-standard", true, FEW_COLOURS, 4, IMG_OK},
    {"netpbm_sun_grey_map", "pnmtorast", "-standard", true, GREY, 4, IMG_OK},
    {"netpbm_sun_byte_encoded", "pnmtorast", "", true, FEW_COLOURS, 0x104, IMG_ERR_COMPRESSION},
};

class RealEncoder : public testing::TestWithParam<encoder_case> {};

TEST_P(RealEncoder, ReadsKnownContent)
{
    const encoder_case &c = GetParam();
    const int W = width_of(c.input);
    if (!have_tool(c.tool))
        GTEST_SKIP() << c.tool << " is not installed";
    const std::string in = write_input(c.input);
    const std::string out = fixture_path(std::string(c.name) + ".img");
    // The piped form gives pnmtorast -standard 'in' > 'out', the other convert 'in' -depth 8
    // sgi:'out'. No space follows the arguments in the second form, or the format prefix would be
    // cut off from the path.
    const std::string command =
        c.pipe ? std::string(c.tool) + " " + c.args + " '" + in + "' > '" + out + "' 2>/dev/null"
               : std::string(c.tool) + " '" + in + "' " + c.args + "'" + out + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    int code = -1;
    ASSERT_EQ(img_format(out.c_str(), &code), IMG_OK);
    EXPECT_EQ(code, c.code);
    int w = 0, h = 0, kind = -1, colours = -1;
    ASSERT_EQ(img_info(out.c_str(), &w, &h, &kind, &colours), IMG_OK);
    // The size has to match before going on, since the planes below are allocated for W * H
    // pixels.
    ASSERT_EQ(w, W);
    ASSERT_EQ(h, H);

    rgb_planes planes(W * H);
    ASSERT_EQ(img_read_rgb(out.c_str(), W, H, planes.red.data(), planes.green.data(),
                           planes.blue.data()),
              c.read);
    indexed_plane ix(W * H);
    // This read comes before the check for an expected refusal, so that a compressed Sun file
    // shows the same error from both reads.
    const int indexed = img_read_indexed(out.c_str(), W, H, ix.index.data(), ix.palette.data());
    if (c.read != IMG_OK) {
        EXPECT_EQ(indexed, c.read);
        return;
    }
    // A true-colour file has no palette to return, so the indexed read must refuse it by kind even
    // though the RGB read succeeded.
    EXPECT_EQ(indexed, kind == IMG_KIND_INDEXED ? IMG_OK : IMG_ERR_KIND);
    // Mismatches are counted and reported once, which keeps a wholly wrong picture from printing
    // hundreds of failures.
    int wrong = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            // The top row, y = 0, starts at index 19 * 37 = 703, and the bottom row, y = 19, at
            // index 0.
            const size_t at = size_t(H - 1 - y) * W + x;  // planes are bottom-up
            const rgb want = expected(c.input, x, y);
            const rgb got = {planes.red[at], planes.green[at], planes.blue[at]};
            if (got.r != want.r || got.g != want.g || got.b != want.b)
                wrong++;
            if (indexed == IMG_OK) {
                const uint32_t word = ix.palette[ix.index[at]];
                ASSERT_LT(int(ix.index[at]), colours);
                if (word != img_pack_color(want.r, want.g, want.b, 0))
                    wrong++;
            }
        }
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, RealEncoder, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<encoder_case> &i) { return i.param.name; });

}  // namespace
