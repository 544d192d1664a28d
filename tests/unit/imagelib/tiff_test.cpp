// TIFF adapter: the accepted kinds through both reads, the refused kinds,
// palettes, polarity, row order, sizes, damaged files and detection.
#include "imagelib/img_internal.h"
#include "test_files.h"
#include "tiff_writer.h"
#include <cstdarg>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Fills palettes before a read. Its top byte is 0xDE while the expected colours have 0 there, so
// an entry that was written cannot be mistaken for one left alone.
const uint32_t SENTINEL = 0xDEADBEEF;

struct tiff_case {
    const char *name;
    tiff_fixture fixture;
    int colours;  // 2, 16, 256, or 0 for RGB
};

tiff_fixture make(uint32_t w, uint32_t h, uint16_t bits, uint16_t samples, uint16_t photometric,
                  uint16_t compression = COMPRESSION_NONE)
{
    tiff_fixture f;
    f.width = w;
    f.height = h;
    f.bits = bits;
    f.samples = samples;
    f.photometric = photometric;
    f.compression = compression;
    return f;
}

// Odd widths leave padding bits at the end of 1- and 4-bit rows; several
// strips and every compression libtiff writes must read alike.
const tiff_case ACCEPTED[] = {
    {"bilevel_black_is_zero", make(13, 5, 1, 1, PHOTOMETRIC_MINISBLACK), 2},
    {"bilevel_white_is_zero", make(13, 5, 1, 1, PHOTOMETRIC_MINISWHITE), 2},
    {"bilevel_packbits", make(21, 4, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_PACKBITS), 2},
    {"grey4_black_is_zero", make(7, 6, 4, 1, PHOTOMETRIC_MINISBLACK), 16},
    {"grey4_white_is_zero_lzw", make(7, 6, 4, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW), 16},
    {"palette4", make(9, 3, 4, 1, PHOTOMETRIC_PALETTE), 16},
    {"grey8_black_is_zero_lzw", make(10, 7, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW), 256},
    {"grey8_white_is_zero", make(10, 7, 8, 1, PHOTOMETRIC_MINISWHITE), 256},
    {"grey8_deflate", make(10, 7, 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_ADOBE_DEFLATE), 256},
    {"palette8_packbits", make(16, 16, 8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_PACKBITS), 256},
    {"rgb8", make(6, 5, 8, 3, PHOTOMETRIC_RGB), 0},
    {"rgb8_lzw", make(6, 5, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW), 0},
    {"rgb8_deflate", make(6, 5, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE), 0},
};

// What a pixel of the fixture must read as: its palette index (white-is-zero
// samples counted from the other end) and that index's colour.
int expected_index(const tiff_fixture &f, int colours, uint32_t x, uint32_t y)
{
    int v = int(tiff_fixture_sample(f, x, y, 0));
    // A 4-bit white-is-zero sample of 3 becomes 16 - 1 - 3 = 12. Turning the index round lets the
    // palette stay an ascending grey ramp for both polarities.
    return f.photometric == PHOTOMETRIC_MINISWHITE ? colours - 1 - v : v;
}

// Palette files hold 16-bit map values, of which the top byte counts, so 0x80FF gives 0x80. Grey
// files have no map and get an even ramp: entry 5 of 16 is 5 * 255 / 15 = 85.
uint32_t expected_entry(const tiff_fixture &f, int colours, int i)
{
    if (f.photometric == PHOTOMETRIC_PALETTE)
        return img_pack_color(tiff_fixture_colour_map(i, 0) >> 8, tiff_fixture_colour_map(i, 1) >> 8,
                              tiff_fixture_colour_map(i, 2) >> 8, 0);
    int grey = i * 255 / (colours - 1);
    return img_pack_color(grey, grey, grey, 0);
}

std::string fixture_path(const tiff_fixture &f, const std::string &name)
{
    std::string path = temp_path(name + ".tif");
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot be
    // used in a function that returns one.
    EXPECT_TRUE(write_tiff(path, f)) << name;
    return path;
}

class tiff_accepted : public ::testing::TestWithParam<tiff_case> {};

// Compares the info call and both sized reads with values computed from the fixture rather than
// with each other, so an error shared by the two reads is still caught.
TEST_P(tiff_accepted, info_and_both_reads)
{
    const tiff_case &c = GetParam();
    const tiff_fixture &f = c.fixture;
    std::string path = fixture_path(f, c.name);
    size_t bytes = size_t(f.width) * f.height;

    // -7 is no colour count a file could have, so it shows whether tiff_info wrote the variable at
    // all.
    int width = -1, height = -1, kind = -1, colours = -7;
    ASSERT_EQ(tiff_info(path.c_str(), &width, &height, &kind, &colours), IMG_OK);
    EXPECT_EQ(width, int(f.width));
    EXPECT_EQ(height, int(f.height));
    EXPECT_EQ(kind, c.colours ? IMG_KIND_INDEXED : IMG_KIND_TRUECOLOR);
    EXPECT_EQ(colours, c.colours ? c.colours : -7);  // RGB leaves colours alone

    rgb_planes rgb(bytes, 0xAB);
    ASSERT_EQ(tiff_read_rgb(path.c_str(), int(f.width), int(f.height), rgb.red.data(), rgb.green.data(),
                            rgb.blue.data()),
              IMG_OK);
    for (uint32_t y = 0; y < f.height; y++)
        for (uint32_t x = 0; x < f.width; x++) {
            // For a 13 x 5 image the top row starts at (5 - 1 - 0) * 13 = 52 and the last stored
            // row at 0.
            size_t at = size_t(f.height - 1 - y) * f.width + x;  // bottom-up planes
            uint8_t r, g, b;
            if (c.colours) {
                // An indexed file read as RGB must give the colour of the adjusted index, so a
                // white-is-zero sample comes out inverted here as well.
                img_unpack_color(&r, &g, &b, nullptr, expected_entry(f, c.colours, expected_index(f, c.colours, x, y)));
            } else {
                r = uint8_t(tiff_fixture_sample(f, x, y, 0));
                g = uint8_t(tiff_fixture_sample(f, x, y, 1));
                b = uint8_t(tiff_fixture_sample(f, x, y, 2));
            }
            ASSERT_EQ(rgb.red[at], r) << "x " << x << " y " << y;
            ASSERT_EQ(rgb.green[at], g) << "x " << x << " y " << y;
            ASSERT_EQ(rgb.blue[at], b) << "x " << x << " y " << y;
        }

    std::vector<uint8_t> index(bytes, 0xAB);
    std::vector<uint32_t> palette(256, SENTINEL);
    int result = tiff_read_indexed(path.c_str(), int(f.width), int(f.height), index.data(), palette.data());
    // True colour has no indices to give. The refusal must come before either buffer is touched,
    // hence the comparison of the whole plane and all 256 entries.
    if (!c.colours) {
        EXPECT_EQ(result, IMG_ERR_KIND);
        EXPECT_EQ(index, std::vector<uint8_t>(bytes, 0xAB));
        EXPECT_EQ(palette, std::vector<uint32_t>(256, SENTINEL));
        return;
    }
    ASSERT_EQ(result, IMG_OK);
    for (uint32_t y = 0; y < f.height; y++)
        for (uint32_t x = 0; x < f.width; x++)
            ASSERT_EQ(index[size_t(f.height - 1 - y) * f.width + x], expected_index(f, c.colours, x, y))
                << "x " << x << " y " << y;
    // A bilevel file writes entries 0 and 1 and a 4-bit file 0 to 15; the rest must keep the
    // sentinel.
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(palette[size_t(i)], i < c.colours ? expected_entry(f, c.colours, i) : SENTINEL) << "entry " << i;

    // The unsized reads give the same planes.
    std::vector<uint8_t> again(bytes, 0);
    ASSERT_EQ(tiff_read_indexed(path.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, again.data(), palette.data()), IMG_OK);
    EXPECT_EQ(again, index);
}

INSTANTIATE_TEST_SUITE_P(kinds, tiff_accepted, ::testing::ValuesIn(ACCEPTED),
                         [](const ::testing::TestParamInfo<tiff_case> &info) { return std::string(info.param.name); });

// The figures every reader of these files must get right, spelled out.
TEST(tiff_palette, colour_map_top_byte_and_grey_ramps)
{
    std::vector<uint32_t> palette(256, SENTINEL);
    std::vector<uint8_t> index(9 * 3);
    std::string path = fixture_path(make(9, 3, 8, 1, PHOTOMETRIC_PALETTE), "map_figures");
    ASSERT_EQ(tiff_read_indexed(path.c_str(), 9, 3, index.data(), palette.data()), IMG_OK);
    // The shift binds tighter than the mask, so this is bits 16 to 23, the red channel. The low
    // byte of the map value is dropped; adding half before the shift would have given 0x81.
    EXPECT_EQ(palette[0] >> 16 & 0xff, 0x80u);  // 0x80FF
    EXPECT_EQ(palette[1] >> 16 & 0xff, 0xFFu);  // 0xFFFF
    EXPECT_EQ(palette[1] >> 8 & 0xff, 0x7Fu);   // 0x7F00
    EXPECT_EQ(palette[1] >> 24, 0u);

    path = fixture_path(make(5, 2, 4, 1, PHOTOMETRIC_MINISWHITE), "ramp16");
    // Needed because the palette read just before filled all 256 entries, which would hide that
    // entry 16 is left alone now.
    palette.assign(256, SENTINEL);
    ASSERT_EQ(tiff_read_indexed(path.c_str(), 5, 2, index.data(), palette.data()), IMG_OK);
    // White-is-zero turns the indices, not the palette, so entry 0 stays the dark end. The step is
    // 255 / 15 = 17, or 0x11.
    EXPECT_EQ(palette[1], 0x00111111u);
    EXPECT_EQ(palette[2], 0x00222222u);
    EXPECT_EQ(palette[15], 0x00FFFFFFu);
    EXPECT_EQ(palette[16], SENTINEL);

    path = fixture_path(make(5, 2, 1, 1, PHOTOMETRIC_MINISWHITE), "ramp2");
    palette.assign(256, SENTINEL);
    ASSERT_EQ(tiff_read_indexed(path.c_str(), 5, 2, index.data(), palette.data()), IMG_OK);
    EXPECT_EQ(palette[0], 0x00000000u);
    EXPECT_EQ(palette[1], 0x00FFFFFFu);
    EXPECT_EQ(palette[2], SENTINEL);
}

// A white-is-zero image stored as all zero bytes is white in both reads.
TEST(tiff_polarity, stored_zero_is_white)
{
    for (uint16_t bits : {1, 8}) {
        std::string path = temp_path("zero" + std::to_string(bits) + ".tif");
        // Written through libtiff directly so that the stored bytes are plain zeros and not the
        // fixture's pattern.
        TIFF *tif = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(tif, nullptr);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 3);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 2);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        uint8_t row[3] = {0, 0, 0};
        ASSERT_GT(TIFFWriteScanline(tif, row, 0, 0), 0);
        ASSERT_GT(TIFFWriteScanline(tif, row, 1, 0), 0);
        TIFFClose(tif);
        std::vector<uint8_t> index(6, 0);
        std::vector<uint32_t> palette(256, SENTINEL);
        ASSERT_EQ(tiff_read_indexed(path.c_str(), 3, 2, index.data(), palette.data()), IMG_OK);
        // Index 1 of 2 or 255 of 256 is the white end of the ramp, since a stored 0 becomes the
        // highest index.
        EXPECT_EQ(index, std::vector<uint8_t>(6, uint8_t(bits == 1 ? 1 : 255)));
        EXPECT_EQ(palette[index[0]], 0x00FFFFFFu);
        rgb_planes rgb(6, 0);
        ASSERT_EQ(tiff_read_rgb(path.c_str(), 3, 2, rgb.red.data(), rgb.green.data(), rgb.blue.data()), IMG_OK);
        EXPECT_EQ(rgb.red, std::vector<uint8_t>(6, 255));
        EXPECT_EQ(rgb.blue, std::vector<uint8_t>(6, 255));
    }
}

struct tiff_refusal {
    const char *name;
    tiff_fixture fixture;
};

// Takes and returns a copy, so a table entry can wrap make() and change one tag.
tiff_fixture with_planar(tiff_fixture f, uint16_t planar)
{
    f.planar = planar;
    return f;
}

tiff_fixture with_format(tiff_fixture f, uint16_t format)
{
    f.sample_format = format;
    return f;
}

// Several cases are one step away from an accepted kind. Size aside, rgb_planes_separate differs
// from rgb8 in its planar layout, signed8 from 8-bit grey in its sample format, and rgba in having
// a fourth sample. One-bit palettes are refused although one-bit grey is accepted.
const tiff_refusal REFUSED[] = {
    {"grey2", make(8, 4, 2, 1, PHOTOMETRIC_MINISBLACK)},
    {"grey16", make(8, 4, 16, 1, PHOTOMETRIC_MINISBLACK)},
    {"palette1", make(8, 4, 1, 1, PHOTOMETRIC_PALETTE)},
    {"palette2", make(8, 4, 2, 1, PHOTOMETRIC_PALETTE)},
    {"grey_alpha", make(8, 4, 8, 2, PHOTOMETRIC_MINISBLACK)},
    {"rgba", make(8, 4, 8, 4, PHOTOMETRIC_RGB)},
    {"rgb16", make(8, 4, 16, 3, PHOTOMETRIC_RGB)},
    {"rgb4", make(8, 4, 4, 3, PHOTOMETRIC_RGB)},
    {"cmyk", make(8, 4, 8, 4, PHOTOMETRIC_SEPARATED)},
    {"rgb_planes_separate", with_planar(make(8, 4, 8, 3, PHOTOMETRIC_RGB), PLANARCONFIG_SEPARATE)},
    {"signed8", with_format(make(8, 4, 8, 1, PHOTOMETRIC_MINISBLACK), SAMPLEFORMAT_INT)},
    {"float32", with_format(make(8, 4, 32, 1, PHOTOMETRIC_MINISBLACK), SAMPLEFORMAT_IEEEFP)},
};

class tiff_refused : public ::testing::TestWithParam<tiff_refusal> {};

// Refused kinds are refused by every entry, before anything is written.
TEST_P(tiff_refused, every_entry_gives_kind)
{
    const tiff_fixture &f = GetParam().fixture;
    std::string path = fixture_path(f, GetParam().name);
    int probe_compressed = -1;
    // The probe still matches, because it judges whether the file is a TIFF and not whether its
    // kind can be read.
    EXPECT_EQ(tiff_probe(path.c_str(), &probe_compressed), IMG_PROBE_MATCH);
    EXPECT_EQ(tiff_info(path.c_str(), nullptr, nullptr, nullptr, nullptr), IMG_ERR_KIND);
    size_t bytes = size_t(f.width) * f.height;
    rgb_planes rgb(bytes, 0xAB);
    // IMG_ANY_SIZE rules out a size mismatch as the cause, which would give the same IMG_ERR_KIND.
    EXPECT_EQ(tiff_read_rgb(path.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, rgb.red.data(), rgb.green.data(),
                            rgb.blue.data()),
              IMG_ERR_KIND);
    EXPECT_EQ(rgb.red, std::vector<uint8_t>(bytes, 0xAB));
    std::vector<uint8_t> index(bytes, 0xAB);
    std::vector<uint32_t> palette(256, SENTINEL);
    EXPECT_EQ(tiff_read_indexed(path.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, index.data(), palette.data()),
              IMG_ERR_KIND);
    EXPECT_EQ(index, std::vector<uint8_t>(bytes, 0xAB));
    EXPECT_EQ(palette[0], SENTINEL);
}

INSTANTIATE_TEST_SUITE_P(kinds, tiff_refused, ::testing::ValuesIn(REFUSED),
                         [](const ::testing::TestParamInfo<tiff_refusal> &info) { return std::string(info.param.name); });

TEST(tiff_layout, tiled_file_is_detected_but_not_read)
{
    tiff_fixture f = make(32, 32, 8, 1, PHOTOMETRIC_MINISBLACK);
    // The 32 x 32 image is stored as four 16 x 16 tiles. Its tags describe a readable kind, so
    // tiff_info succeeds, and the failure comes when pixels are asked for: IMG_ERR_READ, not
    // IMG_ERR_KIND.
    f.tile = 16;
    std::string path = fixture_path(f, "tiled");
    int width = 0, kind = -1, colours = 0;
    EXPECT_EQ(tiff_info(path.c_str(), &width, nullptr, &kind, &colours), IMG_OK);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(colours, 256);
    std::vector<uint8_t> index(32 * 32);
    std::vector<uint32_t> palette(256, SENTINEL);
    EXPECT_EQ(tiff_read_indexed(path.c_str(), 32, 32, index.data(), palette.data()), IMG_ERR_READ);
    // The palette may not be written before the rows have been read, or a failed read would leave
    // one behind.
    EXPECT_EQ(palette[0], SENTINEL);
    rgb_planes rgb(32 * 32, 0);
    EXPECT_EQ(tiff_read_rgb(path.c_str(), 32, 32, rgb.red.data(), rgb.green.data(), rgb.blue.data()), IMG_ERR_READ);
}

TEST(tiff_layout, first_page_only_and_orientation_ignored)
{
    tiff_fixture f = make(5, 4, 8, 1, PHOTOMETRIC_MINISBLACK);
    f.pages = 3;
    // This tag value says that the first stored row is the bottom one. The check below expects it
    // to have no effect.
    f.orientation = ORIENTATION_BOTLEFT;
    std::string path = fixture_path(f, "pages");
    std::vector<uint8_t> index(20);
    std::vector<uint32_t> palette(256);
    ASSERT_EQ(tiff_read_indexed(path.c_str(), 5, 4, index.data(), palette.data()), IMG_OK);
    // The first stored row is the top row whatever Orientation says.
    for (uint32_t y = 0; y < 4; y++)
        for (uint32_t x = 0; x < 5; x++)
            EXPECT_EQ(index[(3 - y) * 5 + x], tiff_fixture_sample(f, x, y, 0, 0));
}

TEST(tiff_fields, no_sample_format_reads_unsigned_and_no_photometric_reads_black_is_zero)
{
    // The fixture is written as white-is-zero and loses its tag afterwards. The samples must then
    // come back as stored; if the polarity were still applied, a sample v would read as 255 - v.
    tiff_fixture f = make(6, 3, 8, 1, PHOTOMETRIC_MINISWHITE);  // writer omits SampleFormat
    std::string path = fixture_path(f, "no_photometric");
    ASSERT_TRUE(drop_photometric_tag(path));
    std::vector<uint8_t> index(18);
    std::vector<uint32_t> palette(256, SENTINEL);
    ASSERT_EQ(tiff_read_indexed(path.c_str(), 6, 3, index.data(), palette.data()), IMG_OK);
    for (uint32_t y = 0; y < 3; y++)
        for (uint32_t x = 0; x < 6; x++)
            EXPECT_EQ(index[(2 - y) * 6 + x], tiff_fixture_sample(f, x, y, 0));
    EXPECT_EQ(palette[200], 0x00C8C8C8u);

    // With the tag gone, three samples of 8 bits are what is left to mark true colour.
    tiff_fixture rgb = make(4, 2, 8, 3, PHOTOMETRIC_RGB);
    path = fixture_path(rgb, "no_photometric_rgb");
    ASSERT_TRUE(drop_photometric_tag(path));
    int kind = -1;
    EXPECT_EQ(tiff_info(path.c_str(), nullptr, nullptr, &kind, nullptr), IMG_OK);
    EXPECT_EQ(kind, IMG_KIND_TRUECOLOR);
}

// A stated size that differs from the file's is refused before any plane or
// palette entry is written; so is an image beyond the library's plane limit.
TEST(tiff_size, other_size_and_oversize_are_refused_untouched)
{
    tiff_fixture f = make(8, 6, 8, 1, PHOTOMETRIC_PALETTE);
    std::string path = fixture_path(f, "sized");
    std::vector<uint8_t> index(8 * 6, 0xAB);
    std::vector<uint32_t> palette(256, SENTINEL);
    rgb_planes rgb(8 * 6, 0xAB);
    // 6 x 8 has the same 48 pixels as the real 8 x 6, so a check of the product would miss it. 8 x
    // 5 and 7 x 6 are wrong in one side each, and 0 x 0 shows that zeros do not mean any size.
    for (auto size : {std::pair<int, int>{6, 8}, {8, 5}, {7, 6}, {0, 0}}) {
        EXPECT_EQ(tiff_read_indexed(path.c_str(), size.first, size.second, index.data(), palette.data()), IMG_ERR_KIND);
        EXPECT_EQ(tiff_read_rgb(path.c_str(), size.first, size.second, rgb.red.data(), rgb.green.data(),
                                rgb.blue.data()),
                  IMG_ERR_KIND);
    }
    EXPECT_EQ(index, std::vector<uint8_t>(8 * 6, 0xAB));
    EXPECT_EQ(rgb.green, std::vector<uint8_t>(8 * 6, 0xAB));
    EXPECT_EQ(palette, std::vector<uint32_t>(256, SENTINEL));

    // 65536 x 65536 one-bit pixels: a 512 MB file in libtiff's eyes, a
    // 4 GB plane in ours. Only the header is ever written.
    std::string big = temp_path("oversize.tif");
    TIFF *tif = TIFFOpen(big.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 65536);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 65536);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    // All rows share one strip, so a single written row is enough to give the file its strip.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 65536);
    uint8_t row[8192] = {};
    ASSERT_GT(TIFFWriteScanline(tif, row, 0, 0), 0);
    TIFFClose(tif);
    EXPECT_EQ(tiff_probe(big.c_str(), nullptr), IMG_PROBE_MATCH);
    EXPECT_EQ(tiff_info(big.c_str(), nullptr, nullptr, nullptr, nullptr), IMG_ERR_KIND);
    // index holds 48 bytes for an image of four billion pixels, so this call relies on the refusal
    // coming before any write.
    EXPECT_EQ(tiff_read_indexed(big.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, index.data(), palette.data()), IMG_ERR_KIND);
    EXPECT_EQ(palette[0], SENTINEL);
}

// Cut short anywhere, a file is refused by libtiff's open or fails a row;
// never a crash, and never a palette written for a failed read.
TEST(tiff_damage, every_truncation_fails_cleanly)
{
    tiff_fixture f = make(12, 9, 8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_LZW);
    std::string path = fixture_path(f, "whole");
    size_t size = file_bytes(path).size();
    std::vector<uint8_t> whole(12 * 9), index(12 * 9);
    std::vector<uint32_t> palette(256);
    ASSERT_EQ(tiff_read_indexed(path.c_str(), 12, 9, whole.data(), palette.data()), IMG_OK);
    rgb_planes rgb(12 * 9, 0);
    // Taken after one complete read, so descriptors that are opened once and kept do not count as
    // leaks. The directory walk's own descriptor is in both counts and cancels out.
    int fds = open_fd_count();
    for (size_t cut = 0; cut < size; cut++) {
        std::string part = truncated_copy(path, cut, "cut.tif");
        // Refilled for each cut, because a read that succeeds writes the palette and would spoil
        // the check of the next one.
        palette.assign(256, SENTINEL);
        int result = tiff_read_indexed(part.c_str(), 12, 9, index.data(), palette.data());
        int rgb_result = tiff_read_rgb(part.c_str(), 12, 9, rgb.red.data(), rgb.green.data(), rgb.blue.data());
        EXPECT_EQ(rgb_result, result) << "cut " << cut;
        int probe = tiff_probe(part.c_str(), nullptr);
        if (result == IMG_OK) {  // only bytes libtiff never needs are gone
            EXPECT_EQ(index, whole) << "cut " << cut;
            continue;
        }
        EXPECT_TRUE(result == IMG_ERR_OPEN || result == IMG_ERR_READ) << "cut " << cut << " result " << result;
        EXPECT_EQ(palette[0], SENTINEL) << "cut " << cut;
        // IMG_ERR_OPEN means libtiff could not open the file at all, so the probe sees no TIFF
        // either. If the open worked and a row failed, the probe still matches.
        EXPECT_EQ(probe, result == IMG_ERR_OPEN ? 0 : IMG_PROBE_MATCH) << "cut " << cut;
    }
    EXPECT_EQ(open_fd_count(), fds);
}

int libtiff_messages = 0;
void count_message(const char *, const char *, va_list) { libtiff_messages++; }

// libtiff says nothing, even when handlers that would speak were set before.
TEST(tiff_damage, missing_and_foreign_files)
{
    // Handlers are global to the process in libtiff, so these stay in effect unless something
    // replaces them. The count must still be 0 at the end, after a missing file and a foreign one.
    TIFFSetErrorHandler(count_message);
    TIFFSetWarningHandler(count_message);
    std::string none = temp_path("no_such_file.tif");
    // A missing file is no match for this probe, not an error, while tiff_info reports
    // IMG_ERR_OPEN. sun_probe differs and returns IMG_ERR_OPEN itself.
    EXPECT_EQ(tiff_probe(none.c_str(), nullptr), 0);
    EXPECT_EQ(tiff_info(none.c_str(), nullptr, nullptr, nullptr, nullptr), IMG_ERR_OPEN);
    std::string text = temp_path("text.tif");
    // A TIFF begins with II or MM, which a run of x does not, so the open is refused at the
    // header.
    write_bytes(text, std::vector<uint8_t>(600, 'x'));
    int compressed = -1;
    EXPECT_EQ(tiff_probe(text.c_str(), &compressed), 0);
    // Without a match the output must stay as the caller left it.
    EXPECT_EQ(compressed, -1);
    std::vector<uint8_t> index(4);
    std::vector<uint32_t> palette(256);
    EXPECT_EQ(tiff_read_indexed(text.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, index.data(), palette.data()),
              IMG_ERR_OPEN);
    EXPECT_EQ(libtiff_messages, 0);
}

// Detection code: 3 for an uncompressed file, 0x103 for any compression.
TEST(tiff_detection, compressed_flag_follows_the_compression_tag)
{
    struct {
        uint16_t compression;
        int code;
    } cases[] = {{COMPRESSION_NONE, IMG_TIFF},
                 {COMPRESSION_LZW, IMG_TIFF | IMG_COMPRESSED},
                 {COMPRESSION_PACKBITS, IMG_TIFF | IMG_COMPRESSED},
                 {COMPRESSION_ADOBE_DEFLATE, IMG_TIFF | IMG_COMPRESSED}};
    for (auto &c : cases) {
        // Large enough to pass the PCX probe's 128-byte header read.
        std::string path = fixture_path(make(40, 30, 8, 1, PHOTOMETRIC_MINISBLACK, c.compression),
                                        "detect" + std::to_string(c.compression));
        int compressed = -1;
        EXPECT_EQ(tiff_probe(path.c_str(), &compressed), IMG_PROBE_MATCH);
        // The probe gives the flag by itself and img_format folds it into the code, 3 becoming
        // 0x103. Checking both shows that they agree.
        EXPECT_EQ(compressed, c.code == IMG_TIFF ? 0 : 1);
        int code = -1;
        ASSERT_EQ(img_format(path.c_str(), &code), IMG_OK);
        EXPECT_EQ(code, c.code);
    }
}

}  // namespace
