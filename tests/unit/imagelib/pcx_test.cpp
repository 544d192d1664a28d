// PCX reader: depths 1, 4, 8 and 24, raw and run-length lines, the three
// palette sources, line padding, runs at line ends, refusals and truncation.
#include "img_fixture.h"
#include "imagelib/img_internal.h"
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace {

typedef std::vector<std::vector<int>> rows_t;  // picture rows, top first

// Values go into the header as they stand, with no check that they agree, so a test can describe a
// broken file. xmax and ymax are inclusive: the defaults describe a 1 x 1 picture.
struct pcx_fields {
    int version = 5, encoding = 0, bpp = 8, planes = 1;
    int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    int bpl = 0;
};

// Header palette entries, distinct from the default table.
uint8_t header_pal(int i, int c)
{
    // Meant for i from 0 to 15, where no channel wraps: entry 3 is (49, 223, 11) and entry 15 is
    // (241, 115, 47).
    return uint8_t(c == 0   ? 16 * i + 1
                   : c == 1 ? 250 - 9 * i
                            : 3 * i + 2);
}
// Covers all 256 entries and differs from header_pal, so a reader that picks the wrong palette
// source fails: entry 3 is (3, 252, 89) here.
uint8_t trailer_pal(int i, int c)
{
    return uint8_t(c == 0   ? i
                   : c == 1 ? 255 - i
                            : i ^ 0x5a);
}

// clang-format off
const uint8_t default_pal[16][3] = {
    {0, 0, 0},      {0, 0, 255},    {0, 255, 0},    {0, 255, 255},
    {255, 0, 0},    {255, 0, 255},  {255, 255, 0},  {255, 255, 255},
    {85, 85, 255},  {85, 85, 85},   {0, 170, 0},    {170, 0, 0},
    {85, 255, 255}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
};
// clang-format on

img_bytes pcx_header(const pcx_fields &s)
{
    img_bytes b;
    b.u8(10).u8(s.version).u8(s.encoding).u8(s.bpp);
    // le16 keeps the low 16 bits, so a size of 65536 still fits as an inclusive maximum of 65535.
    b.le16(s.xmin).le16(s.ymin).le16(s.xmax).le16(s.ymax).le16(72).le16(72);
    for (int i = 0; i < 16; i++)
        for (int c = 0; c < 3; c++)
            b.u8(header_pal(i, c));
    // The fields end at byte 74; size_to then zero-fills up to the fixed 128-byte header, after
    // which the picture lines start.
    b.u8(0).u8(s.planes).le16(s.bpl).le16(1).le16(0).le16(0);
    return b.size_to(128);
}

// Marker byte 12 and 256 RGB triples, 769 bytes in all. The marker therefore sits at file size
// minus 769, which VersionFivePaletteMarker relies on when it damages it.
img_bytes pcx_trailer()
{
    img_bytes b;
    b.u8(12);
    for (int i = 0; i < 256; i++)
        for (int c = 0; c < 3; c++)
            b.u8(trailer_pal(i, c));
    return b;
}

// Decoded line bytes for a row of pixels: indices for depths 1, 4 and 8,
// packed 0xRRGGBB values for 24.
std::vector<uint8_t> pcx_line(int depth, int bpl, const std::vector<int> &row)
{
    int planes = depth == 24  ? 3
                 : depth == 4 ? 4
                              : 1;
    // A line holds its planes one after another, bpl bytes each. Bytes past the last pixel stay
    // zero as padding, so bpl must be large enough for the row or the writes below leave the
    // vector.
    std::vector<uint8_t> line(size_t(planes) * bpl, 0);
    for (size_t i = 0; i < row.size(); i++) {
        int v = row[i];
        if (depth == 8) {
            line[i] = uint8_t(v);
        } else if (depth == 24) {
            // Plane 0 takes red from bits 16 to 23, plane 1 green and plane 2 blue.
            for (int k = 0; k < 3; k++)
                line[k * bpl + i] = uint8_t(v >> (16 - 8 * k));
        } else {
            // Plane k collects bit k of each index, leftmost pixel in the top bit. With bpl 3,
            // index 10 at x 9 sets mask 0x40 in byte 4 (plane 1) and byte 10 (plane 3).
            for (int k = 0; k < planes; k++)
                if ((v >> k) & 1)
                    line[k * bpl + i / 8] |= uint8_t(0x80 >> (i % 8));
        }
    }
    return line;
}

// The usual encoder: runs of equal bytes, and any byte of 192 or more as a
// run of one.
std::vector<uint8_t> pcx_rle(const std::vector<uint8_t> &line)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < line.size();) {
        size_t n = 1;
        // A run length has only six bits, hence the limit of 63. The input is a whole line with
        // all its planes, so a run may cross from one plane into the next but not into another
        // row.
        while (i + n < line.size() && line[i + n] == line[i] && n < 63)
            n++;
        // A lone byte of 0xc0 or more would be taken for a run length, so it needs a count of one
        // in front: 9 9 9 9 200 becomes C4 09 C1 C8.
        if (n > 1 || line[i] >= 0xc0)
            out.push_back(uint8_t(0xc0 | n));
        out.push_back(line[i]);
        i += n;
    }
    return out;
}

// Works on a copy of the fields and keeps the caller's version and encoding, while depth, planes,
// maxima and line length are derived from the arguments. xmin and ymin must stay 0 for the size to
// match the rows, which must be non-empty and of equal length.
img_bytes pcx_file(pcx_fields s, int depth, int bpl, const rows_t &rows)
{
    s.bpp = depth == 1 || depth == 4 ? 1 : 8;
    s.planes = depth == 24  ? 3
               : depth == 4 ? 4
                            : 1;
    s.xmax = int(rows[0].size()) - 1;
    s.ymax = int(rows.size()) - 1;
    s.bpl = bpl;
    img_bytes b = pcx_header(s);
    for (const auto &row : rows) {
        std::vector<uint8_t> line = pcx_line(depth, bpl, row);
        b.bytes(s.encoding ? pcx_rle(line) : line);
    }
    // Only 8-bit files of version 5 get a trailing palette; pcx_expected_colour tests the same
    // condition and has to change with it.
    if (s.version == 5 && depth == 8)
        b.bytes(pcx_trailer().data);
    return b;
}

// The colour an index stands for, by the palette source the file selects.
void pcx_expected_colour(const pcx_fields &s, int depth, int v, uint8_t rgb[3])
{
    // The order of the tests matters. The trailing palette covers all indices, so it comes first;
    // the other two sources have 16 entries, so the bound check must come before either is
    // indexed. In an 8-bit version 0 file, index 15 takes header_pal and index 20 is black.
    for (int c = 0; c < 3; c++) {
        if (s.version == 5 && depth == 8)
            rgb[c] = trailer_pal(v, c);
        else if (v >= 16)
            rgb[c] = 0;
        else if (s.version == 3)
            rgb[c] = default_pal[v][c];
        else
            rgb[c] = header_pal(v, c);
    }
}

// bpl counts the bytes of one plane's line, so a 10 pixel wide 4-bit row needs at least 2. Making
// it larger than necessary tests that padding is skipped.
struct pcx_case {
    const char *name;
    int version, encoding, depth, bpl;
    rows_t rows;
};

TEST(PcxRead, DepthsEncodingsAndPalettes)
{
    // clang-format off
    const pcx_case cases[] = {
        {"8-bit v5 raw, padded", 5, 0, 8, 4, {{1, 2, 3}, {200, 0, 255}}},
        {"8-bit v5 rle", 5, 1, 8, 5, {{9, 9, 9, 9, 200}, {255, 192, 193, 0, 0}, {1, 2, 3, 4, 5}}},
        {"8-bit v0: header palette, upper indices black", 0, 1, 8, 2, {{15, 20}, {0, 255}}},
        {"1-bit v5, 10 wide", 5, 0, 1, 2, {{1, 0, 1, 1, 0, 0, 0, 0, 0, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}}},
        {"1-bit v3: default palette", 3, 1, 1, 4, {{0, 1, 1}, {1, 0, 0}}},
        {"4-bit v5, 10 wide", 5, 0, 4, 2, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {15, 14, 13, 12, 11, 10, 9, 8, 7, 6}}},
        {"4-bit v3, 16 wide: default palette",
         3, 1, 4, 2, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {15, 3, 15, 3, 15, 3, 15, 3, 0, 0, 0, 0, 5, 5, 5, 5}}},
        {"4-bit rle, padded planes", 2, 1, 4, 3, {{5, 5, 5, 5, 5, 5, 5, 5, 5, 10}}},
        {"24-bit raw, padded", 5, 0, 24, 4, {{0x102030, 0xffc0c1, 0x000000}, {0xc0c0c0, 0x123456, 0xfedcba}}},
        {"24-bit rle", 5, 1, 24, 2, {{0xc1c2c3, 0xc1c2c3}}},
    };
    // clang-format on
    img_temp_dir tmp;
    for (const pcx_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only version and encoding are set, and pcx_expected_colour reads nothing else from s;
        // the shape is filled in on pcx_file's own copy.
        pcx_fields s;
        s.version = c.version;
        s.encoding = c.encoding;
        std::string path = tmp.write("f.pcx", pcx_file(s, c.depth, c.bpl, c.rows));
        int w = int(c.rows[0].size()), h = int(c.rows.size());
        size_t n = size_t(w) * h;

        int iw = 0, ih = 0, kind = -1, colours = -1, code = 0;
        ASSERT_EQ(img_format(path.c_str(), &code), IMG_OK);
        EXPECT_EQ(code, IMG_PCX | (c.encoding ? IMG_COMPRESSED : 0));
        ASSERT_EQ(img_info(path.c_str(), &iw, &ih, &kind, &colours), IMG_OK);
        EXPECT_EQ(iw, w);
        EXPECT_EQ(ih, h);
        EXPECT_EQ(kind, c.depth <= 8 ? IMG_KIND_INDEXED : IMG_KIND_TRUECOLOR);
        // An indexed picture reports the full range of its depth, 16 for 4 bits, whatever indices
        // the rows use; truecolour reports 0.
        EXPECT_EQ(colours, c.depth <= 8 ? 1 << c.depth : 0);

        std::vector<uint8_t> r(n), g(n), b(n), index(n);
        ASSERT_EQ(img_read_rgb(path.c_str(), w, h, r.data(), g.data(), b.data()), IMG_OK);
        // The filler value makes it visible below if the reader writes past the entries that
        // belong to the depth.
        std::vector<uint32_t> palette(256, 0xabcdef01u);
        int indexed = img_read_indexed(path.c_str(), w, h, index.data(), palette.data());
        ASSERT_EQ(indexed, c.depth == 24 ? IMG_ERR_KIND : IMG_OK);

        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                // Rows are listed top first but planes are stored bottom first: with two rows, y 0
                // is compared with rows[1].
                int v = c.rows[size_t(h - 1 - y)][size_t(x)];  // plane row 0 is the bottom line
                size_t at = size_t(y) * w + x;
                uint8_t want[3];
                if (c.depth == 24) {
                    want[0] = uint8_t(v >> 16), want[1] = uint8_t(v >> 8), want[2] = uint8_t(v);
                } else {
                    pcx_expected_colour(s, c.depth, v, want);
                    EXPECT_EQ(index[at], v) << x << "," << y;
                }
                EXPECT_EQ(r[at], want[0]) << x << "," << y;
                EXPECT_EQ(g[at], want[1]) << x << "," << y;
                EXPECT_EQ(b[at], want[2]) << x << "," << y;
            }
        }
        if (c.depth == 24)
            continue;
        int count = 1 << c.depth;
        for (int i = 0; i < 256; i++) {
            // A 1-bit file may set entries 0 and 1 only; 2 to 255 must still hold the filler.
            if (i >= count) {
                EXPECT_EQ(palette[size_t(i)], 0xabcdef01u) << "entry " << i;
                continue;
            }
            uint8_t want[3];
            pcx_expected_colour(s, c.depth, i, want);
            EXPECT_EQ(palette[size_t(i)], img_pack_color(want[0], want[1], want[2], 0)) << "entry " << i;
        }
    }
}

// Hand-made run-length lines: a run crossing the line end is cut there, and
// a run byte of 192 consumes its value and stores nothing.
TEST(PcxRead, RunsStopAtTheLineEnd)
{
    pcx_fields s;
    // A 3 x 3 picture with 4 bytes a line, so each line has one padding byte that must be decoded
    // yet never reach the plane.
    s.version = 0, s.encoding = 1, s.xmax = 2, s.ymax = 2, s.bpl = 4;
    img_bytes f = pcx_header(s);
    // The next line must start at the 0xc0 byte. If the surplus 7 were carried over, the middle
    // row would begin with 7 instead of 1.
    f.u8(0xc5).u8(7);                                       // top line: 7 7 7 + pad; the fifth 7 is dropped
    f.u8(0xc0).u8(99).u8(1).u8(0xc2).u8(2).u8(0xc1).u8(3);  // 1 2 2 + pad 3
    f.u8(0xc1).u8(4).u8(5).u8(6).u8(0xc3).u8(8);            // 4 5 6 + pad 8, run cut
    img_temp_dir tmp;
    std::string path = tmp.write("f.pcx", f);
    uint8_t index[9];
    uint32_t palette[256];
    ASSERT_EQ(img_read_indexed(path.c_str(), 3, 3, index, palette), IMG_OK);
    // Bottom line first, so the row written last, 4 5 6, leads.
    EXPECT_EQ(std::vector<uint8_t>(index, index + 9), (std::vector<uint8_t>{4, 5, 6, 1, 2, 2, 7, 7, 7}));
}

TEST(PcxRead, VersionFivePaletteMarker)
{
    pcx_fields s;
    s.encoding = 0;
    img_bytes good = pcx_file(s, 8, 2, {{1, 2}});
    img_temp_dir tmp;
    uint8_t plane[2];
    uint32_t palette[256];

    img_bytes bad = good;
    // The file is 128 + 2 + 769 = 899 bytes, which puts the marker at offset 130. Nothing else
    // changes, so the marker alone must cause the refusal.
    bad.data[bad.size() - 769] = 11;
    std::string path = tmp.write("bad.pcx", bad);
    EXPECT_EQ(img_read_indexed(path.c_str(), 2, 1, plane, palette), IMG_ERR_READ);
    EXPECT_EQ(img_read_rgb(path.c_str(), 2, 1, plane, plane, plane), IMG_ERR_READ);

    // Too short to hold a trailing palette at all.
    path = tmp.write("short.pcx", pcx_header(s).fill(2, 1));
    EXPECT_EQ(img_read_indexed(path.c_str(), plane, palette), IMG_ERR_READ);

    // A 16-colour file of version 5 takes the header palette and needs no
    // trailing one.
    img_bytes four = pcx_file(s, 4, 1, {{3, 3}});
    path = tmp.write("four.pcx", four);
    ASSERT_EQ(img_read_indexed(path.c_str(), 2, 1, plane, palette), IMG_OK);
    EXPECT_EQ(palette[3], img_pack_color(header_pal(3, 0), header_pal(3, 1), header_pal(3, 2), 0));
}

// Header fields that lie or describe layouts the reader cannot convert.
TEST(PcxRead, Refusals)
{
    // The last three fields are the results expected from pcx_info, pcx_read_rgb and
    // pcx_read_indexed. They differ because pcx_info reports on a layout that the readers then
    // refuse, and because a depth such as 16 is a bad format for one reader and a wrong kind for
    // the other.
    struct row {
        const char *name;
        int bpp, planes, width, height, bpl, manufacturer;
        int info, rgb, indexed;
    };
    const row rows[] = {
        {"manufacturer not 10", 8, 1, 2, 1, 2, 9, IMG_ERR_FORMAT, IMG_ERR_FORMAT, IMG_ERR_FORMAT},
        {"depth 2", 2, 1, 2, 1, 2, 10, IMG_OK, IMG_ERR_FORMAT, IMG_ERR_FORMAT},
        {"depth 16", 8, 2, 2, 1, 2, 10, IMG_OK, IMG_ERR_FORMAT, IMG_ERR_KIND},
        {"depth 32", 8, 4, 2, 1, 2, 10, IMG_OK, IMG_ERR_FORMAT, IMG_ERR_KIND},
        {"depth 4 as one 4-bit plane", 4, 1, 2, 1, 2, 10, IMG_OK, IMG_ERR_KIND, IMG_ERR_KIND},
        {"depth 8 as eight 1-bit planes", 1, 8, 2, 1, 2, 10, IMG_OK, IMG_ERR_KIND, IMG_ERR_KIND},
        {"depth 24 as one plane", 24, 1, 2, 1, 8, 10, IMG_OK, IMG_ERR_KIND, IMG_ERR_KIND},
        {"8-bit, line shorter than width", 8, 1, 9, 1, 8, 10, IMG_OK, IMG_ERR_KIND, IMG_ERR_KIND},
        {"1-bit, line shorter than width", 1, 1, 17, 1, 2, 10, IMG_OK, IMG_ERR_KIND, IMG_ERR_KIND},
        {"4-bit, line shorter than width", 1, 4, 9, 1, 1, 10, IMG_OK, IMG_ERR_KIND, IMG_ERR_KIND},
        {"65536 x 65536", 8, 1, 65536, 65536, 65535, 10, IMG_OK, IMG_ERR_KIND, IMG_ERR_KIND},
        {"lines missing", 8, 1, 2, 3, 2, 10, IMG_OK, IMG_ERR_READ, IMG_ERR_READ},
    };
    img_temp_dir tmp;
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        pcx_fields s;
        // Version 2 needs no trailing palette, so a missing one cannot be the reason for a
        // refusal.
        s.version = 2, s.bpp = r.bpp, s.planes = r.planes;
        s.xmax = r.width - 1, s.ymax = r.height - 1, s.bpl = r.bpl;
        // Supplies exactly one line of data. That is complete for the cases of height 1, while
        // "lines missing" claims three lines and has 2 of its 6 bytes.
        img_bytes f = pcx_header(s).fill(size_t(r.planes) * r.bpl, 1);
        f.data[0] = uint8_t(r.manufacturer);
        std::string path = tmp.write("f.pcx", f);
        EXPECT_EQ(pcx_info(path.c_str(), nullptr, nullptr, nullptr, nullptr), r.info);
        std::vector<uint8_t> plane(64, 0xee);
        uint32_t palette[256];
        // The three channels can share one buffer because only the result code is checked here.
        EXPECT_EQ(pcx_read_rgb(path.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, plane.data(), plane.data(), plane.data()), r.rgb);
        EXPECT_EQ(pcx_read_indexed(path.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, plane.data(), palette), r.indexed);
        // 5 is a value the probe would not store: a match must replace it with 0 for these raw
        // files, and a mismatch must leave it alone.
        int compressed = 5;
        EXPECT_EQ(pcx_probe(path.c_str(), &compressed), r.manufacturer == 10 ? IMG_PROBE_MATCH : 0);
        EXPECT_EQ(compressed, r.manufacturer == 10 ? 0 : 5);
        // A stated size of another shape is refused as well, before any row.
        if (r.rgb == IMG_ERR_READ) {
            // The truncated reads above may already have stored a row, so the buffer is refilled
            // before checking that nothing is written.
            std::fill(plane.begin(), plane.end(), 0xee);
            // Width and height are swapped, 3 x 2 for a 2 x 3 file. The pixel count is the same,
            // so a reader comparing areas alone would wrongly accept it.
            EXPECT_EQ(pcx_read_rgb(path.c_str(), r.height, r.width, plane.data(), plane.data(), plane.data()), IMG_ERR_KIND);
            for (uint8_t v : plane)
                EXPECT_EQ(v, 0xee);
        }
    }
    // 127 bytes, one short of the header: the right first byte is not enough, and even the probe
    // must report a read error.
    std::string path = tmp.write("short.pcx", img_bytes().u8(10).fill(126, 0));
    uint8_t plane[4];
    EXPECT_EQ(pcx_probe(path.c_str(), nullptr), IMG_ERR_READ);
    EXPECT_EQ(pcx_info(path.c_str(), nullptr, nullptr, nullptr, nullptr), IMG_ERR_READ);
    EXPECT_EQ(pcx_read_rgb(path.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, plane, plane, plane), IMG_ERR_READ);
    EXPECT_EQ(pcx_probe("/nonexistent/f.pcx", nullptr), IMG_ERR_OPEN);
    EXPECT_EQ(pcx_info("/nonexistent/f.pcx", nullptr, nullptr, nullptr, nullptr), IMG_ERR_OPEN);
}

// xmax below xmin: an empty picture, read without writing anything.
TEST(PcxRead, EmptyPicture)
{
    pcx_fields s;
    // The width is 3 - 10 + 1 = -6 and the height 1 - 0 + 1 = 2. img_info must pass the negative
    // width on unchanged rather than clamp it.
    s.version = 2, s.xmin = 10, s.xmax = 3, s.ymax = 1, s.bpl = 2;
    img_temp_dir tmp;
    // Two full lines of 2 bytes follow the header, so the file is not truncated and success
    // depends only on how the empty width is handled.
    std::string path = tmp.write("f.pcx", pcx_header(s).fill(4, 1));
    int w = 1, h = 0;
    ASSERT_EQ(img_info(path.c_str(), &w, &h, nullptr, nullptr), IMG_OK);
    EXPECT_EQ(w, -6);
    EXPECT_EQ(h, 2);
    uint8_t plane[4] = {0xee, 0xee, 0xee, 0xee};
    uint32_t palette[256];
    EXPECT_EQ(img_read_indexed(path.c_str(), plane, palette), IMG_OK);
    EXPECT_EQ(img_read_rgb(path.c_str(), plane, plane, plane), IMG_OK);
    for (uint8_t v : plane)
        EXPECT_EQ(v, 0xee);
}

// Every cut of a valid file fails with a read error and writes nothing
// outside the planes (the sanitizer build checks the latter).
TEST(PcxRead, TruncatedAtEveryByte)
{
    img_temp_dir tmp;
    pcx_fields s8;
    // Version 5 by default, so this file ends in a palette and the cuts also fall inside it. The
    // version 2 file below ends with its last raw line, where a cut removes picture data.
    s8.encoding = 1;
    pcx_fields s4;
    s4.version = 2;
    const img_bytes files[] = {
        pcx_file(s8, 8, 4, {{1, 2, 200}, {5, 5, 5}, {0, 250, 3}}),
        pcx_file(s4, 4, 1, {{1, 2, 3, 4, 5}, {9, 9, 9, 9, 9}}),
    };
    for (const img_bytes &full : files) {
        // Starts with an empty file and stops one byte before the full length, since the complete
        // file would be read successfully.
        for (size_t n = 0; n < full.size(); n++) {
            img_bytes cut = full;
            cut.size_to(n);
            std::string path = tmp.write("f.pcx", cut);
            // 15 bytes hold either picture, 3 x 3 or 5 x 2; the calls below state no size, so the
            // buffers must be large enough for both.
            std::vector<uint8_t> r(15), g(15), b(15);
            uint32_t palette[256];
            EXPECT_EQ(img_read_rgb(path.c_str(), r.data(), g.data(), b.data()), IMG_ERR_READ) << n;
            EXPECT_EQ(img_read_indexed(path.c_str(), r.data(), palette), IMG_ERR_READ) << n;
        }
    }
}

}  // namespace
