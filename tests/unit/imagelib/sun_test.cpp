// Sun raster reader tests: fixtures written byte by byte at every depth, colour
// map layouts, refusals, lying headers and truncation.
#include "fixture_io.h"
#include "imagelib/img_internal.h"
#include <gtest/gtest.h>

namespace {

constexpr uint32_t MAGIC = 0x59a66a95;
constexpr uint32_t STANDARD = 1;
constexpr uint32_t BYTE_ENCODED = 2;
constexpr uint32_t RGB_ORDER = 3;
constexpr uint32_t MAP_EQUAL_RGB = 1;
constexpr uint32_t MAP_RAW = 2;
// Marks a length that sun_file fills in from the real byte count. A case that wants a false length
// has to pass some other value, as 0xFFFFFFF0 does for the overlong map.
constexpr uint32_t LENGTH_AUTO = 0xFFFFFFFF;

// The defaults describe an unencoded 8-bit file without a map, so a case states just what differs.
// A false length or map_length changes the header word alone, not the bytes behind the header.
struct sun_fields {
    uint32_t magic = MAGIC;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 8;
    uint32_t length = LENGTH_AUTO;
    uint32_t type = STANDARD;
    uint32_t map_type = 0;
    bytes map;
    uint32_t map_length = LENGTH_AUTO;
};

// rows: stored values top row first. Depth 1 to 8: the field of each pixel;
// 24 and 32: the pixel's bytes in file order, most significant first. Row
// padding is filled with set bits, which a reader must never show.
bytes sun_file(const sun_fields &f, const std::vector<std::vector<uint32_t>> &rows)
{
    // The rows are packed before the header is built because the length word needs their padded
    // size.
    bytes data;
    for (const auto &row : rows) {
        bytes packed;
        if (f.depth <= 8) {
            // Counts bits across the whole row and not per pixel, so a field may straddle two
            // bytes. At depth 3 the row 7, 1, 2, 3, 6 gives the bits 111 001 010 011 110, stored
            // as 0xE5 0x3D with one padding bit set.
            size_t bit = 0;
            for (uint32_t v : row)
                for (int j = int(f.depth) - 1; j >= 0; j--, bit++) {
                    if (bit % 8 == 0)
                        packed.push_back(0);
                    if ((v >> j) & 1)
                        packed.back() |= uint8_t(0x80 >> (bit % 8));
                }
            // With bit % 8 at 0 the last byte is full, and an unguarded mask of 0xFF would
            // overwrite its pixels. After 7 one-bit pixels the mask is 0xFF >> 7, which sets the
            // single spare bit.
            if (bit % 8)
                packed.back() |= uint8_t(0xFF >> (bit % 8));
        } else {
            for (uint32_t v : row)
                for (int j = int(f.depth / 8) - 1; j >= 0; j--)
                    packed.push_back(uint8_t(v >> (8 * j)));
        }
        // Rows take an even number of bytes: three 24-bit pixels are 9 bytes and are stored as 10.
        if (packed.size() % 2)
            packed.push_back(0xFF);
        data.insert(data.end(), packed.begin(), packed.end());
    }
    bytes b;
    put32(b, f.magic);
    put32(b, f.width);
    put32(b, f.height);
    put32(b, f.depth);
    put32(b, f.length == LENGTH_AUTO ? uint32_t(data.size()) : f.length);
    put32(b, f.type);
    put32(b, f.map_type);
    put32(b, f.map_length == LENGTH_AUTO ? uint32_t(f.map.size()) : f.map_length);
    // The map is written even when map_type is 0, which lets a case check that a reader steps over
    // map_length bytes before the pixels.
    b.insert(b.end(), f.map.begin(), f.map.end());
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

using rows_t = std::vector<std::vector<uint32_t>>;

// One readable image with the results expected from sun_info and both reads. The expected rows are
// top first like the stored ones; plane_of turns them into the bottom-up planes that the readers
// fill.
struct decode_case {
    const char *name;
    sun_fields fields;
    rows_t rows;
    int kind;
    // The map's entry count when there is a map type, even at 24 bits where the pixels do not use
    // it. Without one it is 2 to the power of depth up to depth 8, and 0 above.
    int colours;
    std::vector<uint32_t> palette;  // entries written; empty when indexed reads refuse
    rows_t index;                   // expected indices, top row first
    // Can differ from a palette lookup: with a one-entry map, pixel 5 keeps index 5 in the indexed
    // read, has no palette entry, and is black in the RGB read.
    rows_t rgb;                     // expected 0xRRGGBB, top row first
};

sun_fields fields(uint32_t w, uint32_t h, uint32_t depth, uint32_t map_type = 0, bytes map = {},
                  uint32_t type = STANDARD)
{
    sun_fields f;
    f.width = w;
    f.height = h;
    f.depth = depth;
    f.map_type = map_type;
    f.map = map;
    f.type = type;
    return f;
}

sun_fields with_length(sun_fields f, uint32_t length)
{
    f.length = length;
    return f;
}

std::vector<uint32_t> grey_ramp_256()
{
    std::vector<uint32_t> p;
    // Multiplying by 0x010101 copies the value into all three channels without a carry, since i
    // stays below 256; 128 gives 0x808080.
    for (uint32_t i = 0; i < 256; i++)
        p.push_back(i * 0x010101u);
    return p;
}

const rows_t BITS_7x2 = {{1, 0, 1, 0, 1, 0, 1}, {0, 0, 0, 0, 1, 1, 1}};
// One-bit samples are read inverted: a stored 1 becomes index 0 and a stored 0 becomes index 1.
// With a palette of black then white, a set bit is therefore black.
const rows_t BITS_7x2_INDEX = {{0, 1, 0, 1, 0, 1, 0}, {1, 1, 1, 1, 0, 0, 0}};
const rows_t BITS_7x2_GREY = {{0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF, 0},
                              {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0}};
// The same nine bytes serve both map layouts. As triples the first entry is 1, 2, 3, or 0x010203;
// as three planes of three it takes bytes 0, 3 and 6, or 0x010407.
const bytes MAP_9 = {1, 2, 3, 4, 5, 6, 7, 8, 9};

// clang-format off
const decode_case DECODE_CASES[] = {
    {"bits_set_are_black", fields(7, 2, 1), BITS_7x2, 1, 2, {0x000000, 0xFFFFFF}, BITS_7x2_INDEX,
     BITS_7x2_GREY},
    {"length_zero_ignored", with_length(fields(7, 2, 1), 0), BITS_7x2, 1, 2,
     {0x000000, 0xFFFFFF}, BITS_7x2_INDEX, BITS_7x2_GREY},
    {"length_wrong_ignored", with_length(fields(7, 2, 1), 12345), BITS_7x2, 1, 2,
     {0x000000, 0xFFFFFF}, BITS_7x2_INDEX, BITS_7x2_GREY},
    {"bits_with_map_inverted_too", fields(7, 2, 1, MAP_RAW, {10, 20, 30, 200, 100, 50}),
     BITS_7x2, 1, 2, {0x0A141E, 0xC86432}, BITS_7x2_INDEX,
     {{0x0A141E, 0xC86432, 0x0A141E, 0xC86432, 0x0A141E, 0xC86432, 0x0A141E},
      {0xC86432, 0xC86432, 0xC86432, 0xC86432, 0x0A141E, 0x0A141E, 0x0A141E}}},
    {"bytes_without_map_grey_odd_width", fields(3, 2, 8), {{0, 128, 255}, {7, 8, 9}}, 1, 256,
     grey_ramp_256(), {{0, 128, 255}, {7, 8, 9}},
     {{0x000000, 0x808080, 0xFFFFFF}, {0x070707, 0x080808, 0x090909}}},
    {"raw_map_is_triples", fields(4, 1, 8, MAP_RAW, MAP_9), {{0, 1, 2, 1}}, 1, 3,
     {0x010203, 0x040506, 0x070809}, {{0, 1, 2, 1}}, {{0x010203, 0x040506, 0x070809, 0x040506}}},
    {"equal_rgb_map_is_planar", fields(4, 1, 8, MAP_EQUAL_RGB, MAP_9), {{0, 1, 2, 1}}, 1, 3,
     {0x010407, 0x020508, 0x030609}, {{0, 1, 2, 1}}, {{0x010407, 0x020508, 0x030609, 0x020508}}},
    {"index_beyond_map_is_black", fields(2, 1, 8, MAP_RAW, {9, 9, 9}), {{0, 5}}, 1, 1,
     {0x090909}, {{0, 5}}, {{0x090909, 0x000000}}},
    {"map_bytes_skipped_without_map_type", fields(2, 1, 8, 0, {1, 2, 3}), {{0x10, 0x20}}, 1, 256,
     grey_ramp_256(), {{0x10, 0x20}}, {{0x101010, 0x202020}}},
    {"four_bit_grey_ramp", fields(3, 1, 4), {{0, 5, 15}}, 1, 16,
     {0x000000, 0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666, 0x777777, 0x888888,
      0x999999, 0xAAAAAA, 0xBBBBBB, 0xCCCCCC, 0xDDDDDD, 0xEEEEEE, 0xFFFFFF},
     {{0, 5, 15}}, {{0x000000, 0x555555, 0xFFFFFF}}},
    {"three_bit_fields_cross_bytes", fields(5, 1, 3, MAP_RAW, [] {
         bytes m;
         // The components run at different paces, so swapped channels show. Entry 7 is 7, 70, 107,
         // or 0x07466B.
         for (int i = 0; i < 8; i++)
             m.insert(m.end(), {uint8_t(i), uint8_t(10 * i), uint8_t(100 + i)});
         return m;
     }()), {{7, 1, 2, 3, 6}}, 1, 8,
     {0x000064, 0x010A65, 0x021466, 0x031E67, 0x042868, 0x053269, 0x063C6A, 0x07466B},
     {{7, 1, 2, 3, 6}}, {{0x07466B, 0x010A65, 0x021466, 0x031E67, 0x063C6A}}},
    {"24_bit_blue_green_red_width_3_pads", fields(3, 2, 24),
     {{0x010203, 0x040506, 0x070809}, {0xFF0000, 0x00FF00, 0x0000FF}}, 0, 0, {}, {},
     {{0x030201, 0x060504, 0x090807}, {0x0000FF, 0x00FF00, 0xFF0000}}},
    {"24_bit_type_rgb_is_red_first", fields(3, 1, 24, 0, {}, RGB_ORDER),
     {{0x010203, 0x040506, 0x070809}}, 0, 0, {}, {}, {{0x010203, 0x040506, 0x070809}}},
    {"24_bit_map_skipped", fields(1, 1, 24, MAP_RAW, MAP_9), {{0x102030}}, 0, 3, {}, {},
     {{0x302010}}},
    {"32_bit_pad_then_blue_green_red", fields(2, 2, 32),
     {{0xFF010203, 0x00040506}, {0x7F070809, 0x80FFFFFF}}, 0, 0, {}, {},
     {{0x030201, 0x060504}, {0x090807, 0xFFFFFF}}},
    {"32_bit_type_rgb_is_red_first", fields(1, 1, 32, 0, {}, RGB_ORDER), {{0xFF010203}}, 0, 0,
     {}, {}, {{0x010203}}},
};
// clang-format on

// Expected plane, bottom row first, from rows given top first.
bytes plane_of(const rows_t &rows, int shift)
{
    bytes plane;
    // Testing k before decrementing it lets the unsigned counter reach row 0 and stop. The cast
    // below keeps the one channel that shift brings down: 16 for red, 8 for green, 0 for blue or
    // an index.
    for (size_t k = rows.size(); k-- > 0;)
        for (uint32_t v : rows[k])
            plane.push_back(uint8_t(v >> shift));
    return plane;
}

class SunDecode : public testing::TestWithParam<decode_case> {};

// Runs one file through the probe, the info call and both reads. The RGB checks come before the
// indexed ones because the test ends early for true colour files.
TEST_P(SunDecode, ReadsEveryEntryPoint)
{
    const decode_case &c = GetParam();
    const std::string path = write_fixture(std::string(c.name) + ".ras", sun_file(c.fields, c.rows));
    const size_t n = size_t(c.fields.width) * c.fields.height;

    int compressed = -1;
    EXPECT_EQ(sun_probe(path.c_str(), &compressed), IMG_PROBE_MATCH);
    EXPECT_EQ(compressed, 0);
    // The -1 values catch an output that sun_info leaves unset, which a 0 would hide for kind and
    // colours.
    int w = -1, h = -1, kind = -1, colours = -1;
    ASSERT_EQ(sun_info(path.c_str(), &w, &h, &kind, &colours), IMG_OK);
    EXPECT_EQ(w, int(c.fields.width));
    EXPECT_EQ(h, int(c.fields.height));
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(colours, c.colours);

    rgb_planes rgb(n);
    ASSERT_EQ(sun_read_rgb(path.c_str(), int(c.fields.width), int(c.fields.height),
                           rgb.red.data(), rgb.green.data(), rgb.blue.data()),
              IMG_OK);
    EXPECT_EQ(rgb.red, plane_of(c.rgb, 16));
    EXPECT_EQ(rgb.green, plane_of(c.rgb, 8));
    EXPECT_EQ(rgb.blue, plane_of(c.rgb, 0));

    indexed_plane ix(n);
    const int rc = sun_read_indexed(path.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, ix.index.data(),
                                    ix.palette.data());
    // An empty expected palette marks a true colour file. The indexed read must then refuse the
    // kind without having touched the palette.
    if (c.palette.empty()) {
        EXPECT_EQ(rc, IMG_ERR_KIND);
        EXPECT_EQ(ix.palette[0], UNTOUCHED_WORD);
        return;
    }
    ASSERT_EQ(rc, IMG_OK);
    EXPECT_EQ(ix.index, plane_of(c.index, 0));
    // Entries past the map must keep their filler. With MAP_9 the read writes entries 0 to 2 and
    // leaves 3 to 255 alone.
    for (size_t i = 0; i < 256; i++)
        EXPECT_EQ(ix.palette[i], i < c.palette.size() ? c.palette[i] : UNTOUCHED_WORD) << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, SunDecode, testing::ValuesIn(DECODE_CASES),
                         [](const testing::TestParamInfo<decode_case> &i) { return i.param.name; });

// The ramp figures: exact thirds etc. for depths 1, 2, 4, 8; 254 at the top
// for 3, 5, 7; 84, 169, 254 at 21, 42, 63 for depth 6.
TEST(Sun, GreyRamps)
{
    for (uint32_t depth = 1; depth <= 8; depth++) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        const std::string path = write_fixture("ramp.ras", sun_file(fields(1, 1, depth), {{0}}));
        indexed_plane ix(1);
        ASSERT_EQ(sun_read_indexed(path.c_str(), 1, 1, ix.index.data(), ix.palette.data()), IMG_OK);
        const uint32_t n = 1u << depth;
        if (n < 256) {
            EXPECT_EQ(ix.palette[n], UNTOUCHED_WORD);
        }
        for (uint32_t i = 0; i < n; i++) {
            const uint32_t grey = ix.palette[i] & 0xFF;
            // Integer division rounds down. At depth 3 entry 1 is 255 / 7 = 36, and the last entry
            // comes out as 255.
            const uint32_t exact = i * 255 / (n - 1);
            EXPECT_EQ(ix.palette[i], grey * 0x010101u) << i;
            // Single-precision steps land at most one below the exact ramp.
            EXPECT_TRUE(grey == exact || grey + 1 == exact) << i;
            // At these depths 255 / (n - 1) is a whole step, 255, 85, 17 or 1, so there is nothing
            // to lose in rounding.
            if (depth == 1 || depth == 2 || depth == 4 || depth == 8) {
                EXPECT_EQ(grey, exact) << i;
            }
        }
        if (depth == 3 || depth == 5 || depth == 7) {
            EXPECT_EQ(ix.palette[n - 1], 254 * 0x010101u);
        }
        if (depth == 6) {
            EXPECT_EQ(ix.palette[21], 84 * 0x010101u);
            EXPECT_EQ(ix.palette[42], 169 * 0x010101u);
            EXPECT_EQ(ix.palette[63], 254 * 0x010101u);
        }
    }
}

TEST(Sun, MapOfMoreThan256Entries)
{
    // Three planes of 300 bytes, so green starts at 300 and blue at 600. A reader that took the
    // capped count of 256 as the plane size would pick up the wrong channels.
    bytes map(900);
    for (int i = 0; i < 300; i++) {
        map[i] = uint8_t(i);
        map[300 + i] = uint8_t(3 * i);
        map[600 + i] = uint8_t(7 * i);
    }
    const std::string path = write_fixture("map300.ras", sun_file(fields(2, 1, 8, MAP_EQUAL_RGB, map), {{255, 1}}));
    int colours = 0;
    ASSERT_EQ(sun_info(path.c_str(), nullptr, nullptr, nullptr, &colours), IMG_OK);
    EXPECT_EQ(colours, 256);
    indexed_plane ix(2);
    ASSERT_EQ(sun_read_indexed(path.c_str(), 2, 1, ix.index.data(), ix.palette.data()), IMG_OK);
    // Entry 255 checks values that wrapped in a byte: 3 * 255 = 765 leaves 253 (0xFD) and 7 * 255
    // = 1785 leaves 249 (0xF9).
    EXPECT_EQ(ix.palette[255], 0xFFFDF9u);
    EXPECT_EQ(ix.palette[1], 0x010307u);
    rgb_planes rgb(2);
    ASSERT_EQ(sun_read_rgb(path.c_str(), 2, 1, rgb.red.data(), rgb.green.data(), rgb.blue.data()),
              IMG_OK);
    EXPECT_EQ(rgb.green, bytes({0xFD, 0x03}));
}

TEST(Sun, DetectionCodes)
{
    sun_fields f = fields(16, 8, 8);
    const rows_t rows(8, std::vector<uint32_t>(16, 3));
    int code = -1;
    ASSERT_EQ(img_format(write_fixture("detect.ras", sun_file(f, rows)).c_str(), &code), IMG_OK);
    EXPECT_EQ(code, 4);
    // The pixel rows stay unencoded here. Detection goes by the type word, which adds 0x100 to the
    // code 4.
    f.type = BYTE_ENCODED;
    ASSERT_EQ(img_format(write_fixture("detect_rle.ras", sun_file(f, rows)).c_str(), &code), IMG_OK);
    EXPECT_EQ(code, 0x104);
}

// Expected codes for a file that both reads refuse. The calls have a code each because they check
// differently: sun_info can succeed on a file whose pixels cannot be read, and the indexed read
// tests the kind before the compression while the RGB read does the reverse.
struct refusal_case {
    const char *name;
    sun_fields fields;
    int info;
    int rgb;
    int indexed;
};

sun_fields with_magic(sun_fields f, uint32_t magic)
{
    f.magic = magic;
    f.length = 0;
    return f;
}

sun_fields with_map_length(sun_fields f, uint32_t length)
{
    f.map_length = length;
    return f;
}

// The size limits are met one at a time. Width 65536 at one bit is just 8192 bytes a row, so the
// width itself is refused; width 65535 at 8 bits fits, but its row pads to 65536 bytes. A 60000 x
// 60000 image passes both limits and makes a plane of 3.6 billion bytes, above the largest int.
// sun_info still answers for these, but not for a height of 0x80000000, which an int cannot hold.
const refusal_case REFUSAL_CASES[] = {
    {"byte_encoded", fields(4, 2, 8, 0, {}, BYTE_ENCODED), IMG_OK, IMG_ERR_COMPRESSION,
     IMG_ERR_COMPRESSION},
    {"byte_encoded_24_bit_kind_first_when_indexed", fields(4, 2, 24, 0, {}, BYTE_ENCODED), IMG_OK,
     IMG_ERR_COMPRESSION, IMG_ERR_KIND},
    {"byte_encoded_16_bit_compression_first_when_rgb", fields(4, 2, 16, 0, {}, BYTE_ENCODED),
     IMG_OK, IMG_ERR_COMPRESSION, IMG_ERR_KIND},
    {"depth_0", fields(4, 2, 0), IMG_OK, IMG_ERR_KIND, IMG_ERR_KIND},
    {"depth_16", fields(4, 2, 16), IMG_OK, IMG_ERR_KIND, IMG_ERR_KIND},
    {"depth_huge", fields(4, 2, 0xFFFFFFFF), IMG_OK, IMG_ERR_KIND, IMG_ERR_KIND},
    {"width_above_16_bits", fields(65536, 1, 1), IMG_OK, IMG_ERR_KIND, IMG_ERR_KIND},
    {"row_above_16_bits", fields(65535, 1, 8), IMG_OK, IMG_ERR_KIND, IMG_ERR_KIND},
    {"plane_overflow", fields(60000, 60000, 8), IMG_OK, IMG_ERR_KIND, IMG_ERR_KIND},
    {"height_beyond_int", fields(1, 0x80000000u, 8), IMG_ERR_KIND, IMG_ERR_KIND, IMG_ERR_KIND},
    {"height_all_ones", fields(2, 0xFFFFFFFFu, 8), IMG_ERR_KIND, IMG_ERR_KIND,
     IMG_ERR_KIND},
    {"map_longer_than_file", with_map_length(fields(4, 2, 8, MAP_RAW), 0xFFFFFFF0u), IMG_OK,
     IMG_ERR_READ, IMG_ERR_READ},
    {"map_longer_than_file_24_bit", with_map_length(fields(4, 2, 24, MAP_RAW), 0xFFFFFFF0u),
     IMG_OK, IMG_ERR_READ, IMG_ERR_KIND},
    {"wrong_magic", with_magic(fields(4, 2, 8), 0x956aa659), IMG_ERR_FORMAT, IMG_ERR_FORMAT,
     IMG_ERR_FORMAT},
};

class SunRefusal : public testing::TestWithParam<refusal_case> {};

TEST_P(SunRefusal, GivesItsCode)
{
    const refusal_case &c = GetParam();
    // A few rows' worth of bytes behind the header, whatever it claims.
    bytes file = sun_file(c.fields, {});
    // A 4 x 2 image needs 8 bytes at 8 bits and 24 at 24 bits, so its refusal is not caused by
    // missing pixel data.
    file.resize(file.size() + 64, 0x11);
    const std::string path = write_fixture(std::string("refuse_") + c.name + ".ras", file);

    // The magic alone decides the probe, whatever the other fields claim. A wrong one gives 0, not
    // an error code.
    EXPECT_EQ(sun_probe(path.c_str(), nullptr), c.fields.magic == MAGIC ? IMG_PROBE_MATCH : 0);
    EXPECT_EQ(sun_info(path.c_str(), nullptr, nullptr, nullptr, nullptr), c.info);
    rgb_planes rgb(64);
    EXPECT_EQ(sun_read_rgb(path.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, rgb.red.data(),
                           rgb.green.data(), rgb.blue.data()),
              c.rgb);
    EXPECT_TRUE(rgb.untouched());
    indexed_plane ix(64);
    EXPECT_EQ(sun_read_indexed(path.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, ix.index.data(),
                               ix.palette.data()),
              c.indexed);
    EXPECT_EQ(ix.index[0], UNTOUCHED);
}

INSTANTIATE_TEST_SUITE_P(Cases, SunRefusal, testing::ValuesIn(REFUSAL_CASES),
                         [](const testing::TestParamInfo<refusal_case> &i) { return i.param.name; });

TEST(Sun, ByteEncodedProbeReportsCompressed)
{
    const std::string path =
        write_fixture("byte_encoded.ras", sun_file(fields(4, 2, 8, 0, {}, BYTE_ENCODED), {}));
    int compressed = 0;
    EXPECT_EQ(sun_probe(path.c_str(), &compressed), IMG_PROBE_MATCH);
    EXPECT_EQ(compressed, 1);
}

TEST(Sun, OpenAndHeaderFailures)
{
    const std::string missing = fixture_path("does_not_exist.ras");
    uint8_t plane[8];
    uint32_t palette[256];
    EXPECT_EQ(sun_probe(missing.c_str(), nullptr), IMG_ERR_OPEN);
    EXPECT_EQ(sun_info(missing.c_str(), nullptr, nullptr, nullptr, nullptr), IMG_ERR_OPEN);
    EXPECT_EQ(sun_read_rgb(missing.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, plane, plane, plane),
              IMG_ERR_OPEN);
    EXPECT_EQ(sun_read_indexed(missing.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, plane, palette),
              IMG_ERR_OPEN);
}

TEST(Sun, SizedReadsRefuseAnotherSizeBeforeWriting)
{
    const std::string path = write_fixture(
        "sized.ras", sun_file(fields(2, 1, 8, MAP_RAW, {1, 2, 3}), {{0, 0}}));
    indexed_plane ix(2);
    // 1 x 2 has as many pixels as the real 2 x 1, so comparing pixel counts would not be enough.
    EXPECT_EQ(sun_read_indexed(path.c_str(), 1, 2, ix.index.data(), ix.palette.data()), IMG_ERR_KIND);
    EXPECT_EQ(ix.palette[0], UNTOUCHED_WORD);
    EXPECT_EQ(ix.index[0], UNTOUCHED);
    rgb_planes rgb(2);
    EXPECT_EQ(sun_read_rgb(path.c_str(), 2, 2, rgb.red.data(), rgb.green.data(), rgb.blue.data()),
              IMG_ERR_KIND);
    EXPECT_TRUE(rgb.untouched());

    // An empty image reads as nothing, and fits no stated size.
    for (int empty_width = 0; empty_width < 2; empty_width++) {
        // The first pass writes a 3 x 0 image and the second 0 x 1000000, so each dimension is
        // zero once.
        const std::string empty = write_fixture(
            "empty.ras", sun_file(fields(empty_width ? 0 : 3, empty_width ? 1000000 : 0, 24), {}));
        EXPECT_EQ(sun_read_rgb(empty.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, rgb.red.data(),
                               rgb.green.data(), rgb.blue.data()),
                  IMG_OK);
        EXPECT_TRUE(rgb.untouched());
        EXPECT_EQ(sun_read_rgb(empty.c_str(), 2, 1, rgb.red.data(), rgb.green.data(),
                               rgb.blue.data()),
                  IMG_ERR_KIND);
    }
}

// Cutting a file anywhere gives a clean IMG_ERR_READ from the reads.
TEST(Sun, TruncatedAtEveryByte)
{
    struct whole_file {
        sun_fields fields;
        rows_t rows;
    };
    // Covers a triple map with packed bits, a planar map with bytes, and 24-bit pixels without a
    // map. Rows of 7 bits, 3 bytes and 9 bytes all end in a padding byte, so the last cut of each
    // file removes nothing but padding and must still be refused.
    const whole_file files[] = {
        {fields(7, 3, 1, MAP_RAW, {0, 0, 0, 255, 255, 255}), {BITS_7x2[0], BITS_7x2[1], BITS_7x2[0]}},
        {fields(3, 3, 8, MAP_EQUAL_RGB, MAP_9), {{0, 1, 2}, {2, 1, 0}, {1, 1, 1}}},
        {fields(3, 2, 24), {{1, 2, 3}, {4, 5, 6}}},
    };
    for (const whole_file &w : files) {
        const bytes whole = sun_file(w.fields, w.rows);
        const size_t n = size_t(w.fields.width) * w.fields.height;
        for (size_t cut = 0; cut < whole.size(); cut++) {
            SCOPED_TRACE("depth " + std::to_string(w.fields.depth) + " cut at " + std::to_string(cut));
            const std::string path =
                write_fixture("cut.ras", bytes(whole.begin(), whole.begin() + long(cut)));
            // Below 32 bytes the eight header words are incomplete, and the indexed read fails for
            // lack of data at any depth. With a whole header the 24-bit file is refused for its
            // kind instead.
            const bool header = cut >= 32;
            expect_cut_file_refused({0, sun_probe, sun_info, sun_read_indexed, sun_read_rgb}, path, n,
                                    header, w.fields.depth <= 8 || !header ? IMG_ERR_READ : IMG_ERR_KIND);
        }
    }
}

}  // namespace
