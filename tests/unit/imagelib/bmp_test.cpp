// BMP reader: palette, 24-bit and bit-field depths, row padding, longer
// headers, run-length rows, refusals and truncation.
#include "img_fixture.h"
#include "imagelib/img_internal.h"
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace {

typedef std::vector<std::vector<uint32_t>> rows_t;  // in stored order: plane row 0 first

// Component c (0 red, 1 green, 2 blue) of test palette entry i. The multipliers 7 and 3 are odd
// and the xor is reversible, so within each component the 256 entries all differ even after
// wrapping to a byte: entry 100 has red 703 mod 256 = 191. A wrong index therefore shows in each
// plane.
uint8_t pal(int i, int c)
{
    return uint8_t(c == 0   ? 7 * i + 3
                   : c == 1 ? 255 - 3 * i
                            : i ^ 0xa5);
}

// What a test wants in the headers; the defaults describe a plain 8-bit file with a 40-byte
// header. Width and height stay 0 until bmp_file takes them from the rows or the test sets them
// itself.
struct bmp_fields {
    int bits = 8;
    int32_t width = 0, height = 0;
    uint32_t compression = 0, header_size = 40, colours_used = 0;
    int palette_entries = -1;     // -1: as many as the file's colour count
    std::vector<uint32_t> masks;  // written at offset 54 when given
};

// The number of palette entries a reader should find. At 8 bits a stated 20 gives 20, while 0 and
// 300 both give the full 256; depths above 8 have no palette and give 0.
int bmp_count(const bmp_fields &s)
{
    if (s.bits > 8)
        return 0;
    int n = 1 << s.bits;
    return s.colours_used && s.colours_used < uint32_t(n) ? int(s.colours_used) : n;
}

// File header, information header of the stated size (bytes beyond the 40
// standard ones are filled with junk unless masks go there), masks, palette.
// The rows follow at the data offset.
img_bytes bmp_head(const bmp_fields &s, size_t data_bytes = 0)
{
    // The information header and the tail (masks and palette) are built before the file header,
    // because the data offset written there depends on the sizes of both. The argument data_bytes
    // only enters the file size field; the caller appends the rows.
    img_bytes h;
    h.le32(s.header_size).le32(uint32_t(s.width)).le32(uint32_t(s.height)).le16(1).le16(s.bits);
    h.le32(s.compression).le32(0).le32(2835).le32(2835).le32(s.colours_used).le32(0);
    // The fields above make 40 bytes. Longer headers are padded here, and shorter ones, such as
    // the 12- and 39-byte cases, are cut off by size_to in the other branch.
    if (s.header_size > 40)
        h.fill(s.header_size - 40, 0x77);
    else
        h.size_to(s.header_size);
    img_bytes tail;
    if (!s.masks.empty()) {
        img_bytes m;
        for (uint32_t v : s.masks)
            m.le32(v);
        // Headers of 52 bytes or more have room for three masks in their bytes 40 to 51, so the
        // junk there is overwritten. With a 40-byte header the masks follow it instead. Either way
        // they start at file offset 14 + 40 = 54.
        if (s.header_size >= 52)
            std::copy(m.data.begin(), m.data.end(), h.data.begin() + 40);
        else
            tail.bytes(m.data);
    }
    int entries = s.palette_entries < 0 ? bmp_count(s) : s.palette_entries;
    // Palette entries are stored as blue, green, red and a reserved zero, hence the component
    // order 2, 1, 0.
    for (int i = 0; i < entries; i++)
        tail.u8(pal(i, 2)).u8(pal(i, 1)).u8(pal(i, 0)).u8(0);
    // The 14 is the size of the file header. A plain 8-bit file with its full palette gets 14 + 40
    // + 1024 = 1078.
    uint32_t offset = uint32_t(14 + h.size() + tail.size());
    img_bytes f;
    f.text("BM").le32(uint32_t(offset + data_bytes)).le16(0).le16(0).le32(offset);
    return f.bytes(h.data).bytes(tail.data);
}

// Raw rows: indices for 1, 4 and 8 bits, 0xRRGGBB for 24, the stored value
// for 16 and 32; padding bytes are 0xaa so that a misplaced read shows.
img_bytes bmp_raw_rows(int bits, const rows_t &rows)
{
    img_bytes out;
    for (const auto &row : rows) {
        // BMP rows are rounded up to whole groups of 32 bits: five 8-bit pixels give (40 + 31) /
        // 32 * 4 = 8 bytes, and three 24-bit pixels give (72 + 31) / 32 * 4 = 12.
        size_t row_bytes = (row.size() * bits + 31) / 32 * 4;
        std::vector<uint8_t> b(row_bytes, 0);
        for (size_t x = 0; x < row.size(); x++) {
            // Below 8 bits the leftmost pixel takes the highest bits of its byte. From 8 bits up
            // the value goes in low byte first, which for 0xRRGGBB yields the blue, green, red
            // order of the format.
            uint32_t v = row[x];
            if (bits == 1)
                b[x / 8] |= uint8_t((v & 1) << (7 - x % 8));
            else if (bits == 4)
                b[x / 2] |= uint8_t((v & 15) << (x % 2 ? 0 : 4));
            else
                for (int k = 0; k < bits / 8; k++)
                    b[x * (bits / 8) + k] = uint8_t(bits == 24 ? v >> (8 * k) : v >> (8 * k));
        }
        // Only whole unused bytes get the filler. Ten 1-bit pixels use (10 + 7) / 8 = 2 bytes, so
        // bytes 2 and 3 become 0xaa while the six spare bits of byte 1 stay zero.
        size_t used = (row.size() * bits + 7) / 8;
        for (size_t i = used; i < row_bytes; i++)
            b[i] = 0xaa;
        out.bytes(b);
    }
    return out;
}

// Width comes from the first row alone, so there must be at least one row and the others must have
// the same length. The fields are taken by value, which leaves the caller's copy without a size.
img_bytes bmp_file(bmp_fields s, const rows_t &rows)
{
    s.width = int32_t(rows[0].size());
    s.height = int32_t(rows.size());
    img_bytes body = bmp_raw_rows(s.bits, rows);
    return bmp_head(s, body.size()).bytes(body.data);
}

// The expected value of a masked component: moved down to bit 0 but not scaled up, with the low 8
// bits kept. For v = 0x12345678 and mask 0xfff00000 the shift is 20, giving 0x123 and then 0x23. A
// zero mask needs its own branch because __builtin_ctz is undefined for 0.
uint8_t mask_component(uint32_t v, uint32_t mask)
{
    return mask ? uint8_t((v & mask) >> __builtin_ctz(mask)) : 0;
}

struct bmp_case {
    const char *name;
    bmp_fields hdr;
    rows_t rows;
};

bmp_fields fields(int bits, uint32_t compression = 0, std::vector<uint32_t> masks = {},
                  uint32_t header_size = 40, uint32_t colours_used = 0)
{
    bmp_fields s;
    s.bits = bits, s.compression = compression, s.masks = masks;
    s.header_size = header_size, s.colours_used = colours_used;
    return s;
}

// Each case is written to a file and read back through the probe, the info call and both kinds of
// read. The expected planes are computed here from the stored values, so a new case needs just a
// header and its rows.
TEST(BmpRead, DepthsAndLayouts)
{
    const uint32_t m565[] = {0xf800, 0x07e0, 0x001f};
    const bmp_case cases[] = {
        {"8-bit, 5 wide: 3 padding bytes", fields(8), {{0, 1, 2, 3, 255}, {9, 8, 7, 6, 5}}},
        {"8-bit, 124-byte header", fields(8, 0, {}, 124), {{4, 40, 200}}},
        {"8-bit, 108-byte header", fields(8, 0, {}, 108), {{1, 2}, {3, 4}}},
        {"8-bit, 20 colours used", fields(8, 0, {}, 40, 20), {{0, 19, 20, 255}}},
        {"8-bit, colours used above 256 ignored", fields(8, 0, {}, 40, 300), {{255, 0}}},
        {"4-bit, 5 wide", fields(4), {{1, 2, 3, 14, 15}, {0, 0, 9, 9, 9}}},
        {"4-bit, 3 colours used", fields(4, 0, {}, 40, 3), {{0, 1, 2, 3}}},
        {"1-bit, 10 wide", fields(1), {{1, 0, 1, 1, 0, 0, 0, 0, 0, 1}, {0, 1, 1, 1, 1, 1, 1, 1, 1, 0}}},
        {"24-bit, 3 wide: padded to 12", fields(24), {{0x102030, 0xa0b0c0, 0xffffff}, {0, 0x010203, 0xfedcba}}},
        {"16-bit 5-6-5 masks", fields(16, 3, {m565[0], m565[1], m565[2]}), {{0xffff, 0x0000, 0xf800, 0x07e0, 0x001f}}},
        {"16-bit 5-6-5 masks in a 124-byte header", fields(16, 3, {m565[0], m565[1], m565[2]}, 124), {{0x1234, 0xffff}}},
        {"16-bit, compression 0: implied 5-5-5", fields(16), {{0x7fff, 0x7c00, 0x03e0, 0x001f, 0x8000}}},
        {"16-bit, zero blue mask", fields(16, 3, {0xf000, 0x0f00, 0}), {{0xffff, 0x1234}}},
        {"32-bit, compression 0: implied 8-8-8", fields(32), {{0xff123456, 0x00abcdef}}},
        {"32-bit, top-byte masks", fields(32, 3, {0xff000000, 0x00ff0000, 0x0000ff00}), {{0x11223344, 0xffeeddcc}}},
        {"32-bit, wide masks keep the low 8 bits", fields(32, 3, {0xfff00000, 0x000ffc00, 0x000003ff}), {{0xffffffff, 0x12345678}}},
    };
    img_temp_dir tmp;
    for (const bmp_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = tmp.write("f.bmp", bmp_file(c.hdr, c.rows));
        int w = int(c.rows[0].size()), h = int(c.rows.size());
        size_t n = size_t(w) * h;
        int bits = c.hdr.bits;
        int count = bmp_count(c.hdr);

        int code = -1, iw = 0, ih = 0, kind = -1, colours = -1;
        ASSERT_EQ(img_format(path.c_str(), &code), IMG_OK);
        EXPECT_EQ(code, IMG_BMP | (c.hdr.compression ? IMG_COMPRESSED : 0));
        ASSERT_EQ(img_info(path.c_str(), &iw, &ih, &kind, &colours), IMG_OK);
        EXPECT_EQ(iw, w);
        EXPECT_EQ(ih, h);
        EXPECT_EQ(kind, bits <= 8 ? IMG_KIND_INDEXED : IMG_KIND_TRUECOLOR);
        // The count is 0 for depths above 8, as bmp_count returns it.
        EXPECT_EQ(colours, count);

        std::vector<uint8_t> r(n), g(n), b(n), index(n);
        ASSERT_EQ(img_read_rgb(path.c_str(), w, h, r.data(), g.data(), b.data()), IMG_OK);
        // The filler makes entries the reader does not write recognisable in the palette check at
        // the end of the loop.
        std::vector<uint32_t> palette(256, 0x5a5a5a5au);
        ASSERT_EQ(img_read_indexed(path.c_str(), w, h, index.data(), palette.data()),
                  bits <= 8 ? IMG_OK : IMG_ERR_KIND);

        // With compression 0 the file stores no masks, so the ones the format implies for 16 and
        // 32 bits are filled in for the comparison.
        std::vector<uint32_t> masks = c.hdr.masks;
        if (c.hdr.compression == 0 && bits == 16)
            masks = {0x7c00, 0x03e0, 0x001f};
        if (c.hdr.compression == 0 && bits == 32)
            masks = {0xff0000, 0xff00, 0xff};
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                // No flip is needed: the rows are listed in stored order and the planes are
                // delivered in that order too.
                uint32_t v = c.rows[size_t(y)][size_t(x)];
                size_t at = size_t(y) * w + x;
                uint8_t want[3];
                if (bits == 24) {
                    want[0] = uint8_t(v >> 16), want[1] = uint8_t(v >> 8), want[2] = uint8_t(v);
                } else if (bits > 8) {
                    for (int k = 0; k < 3; k++)
                        want[k] = mask_component(v, masks[size_t(k)]);
                } else {
                    // The index is delivered as stored even when no palette entry exists for it.
                    // With 20 colours used, a stored 255 must come back as 255 in the index plane,
                    // while the colour planes show black.
                    EXPECT_EQ(index[at], v) << x << "," << y;
                    // No palette entry behind the index: black.
                    for (int k = 0; k < 3; k++)
                        want[k] = int(v) < count ? pal(int(v), k) : 0;
                }
                EXPECT_EQ(r[at], want[0]) << x << "," << y;
                EXPECT_EQ(g[at], want[1]) << x << "," << y;
                EXPECT_EQ(b[at], want[2]) << x << "," << y;
            }
        }
        // The indexed read was refused for these depths, so there is no palette to check.
        if (bits > 8)
            continue;
        // With 20 colours used, entries 0 to 19 must hold the file's colours with a zero alpha,
        // and entries 20 to 255 must keep the caller's filler.
        for (int i = 0; i < 256; i++) {
            uint32_t want = i < count ? img_pack_color(pal(i, 0), pal(i, 1), pal(i, 2), 0) : 0x5a5a5a5au;
            EXPECT_EQ(palette[size_t(i)], want) << "entry " << i;
        }
    }
}

// The codes are appended exactly as given, without a check that they fill the picture, so tests
// can store rows that are too long, too short or cut off.
img_bytes bmp_rle_file(int width, int height, const std::vector<uint8_t> &codes)
{
    bmp_fields s = fields(8, 1);
    s.width = width, s.height = height;
    return bmp_head(s, codes.size()).bytes(codes);
}

// Run-length rows: runs cut at the row end, the delta that does not move,
// absolute runs with and without their pad byte, one longer than the row,
// an end-of-bitmap before the last row, and pixels no code defines.
TEST(BmpRead, RunLengthRows)
{
    // In codes a pair is a count and a value; after a zero count, 0 ends the row, 1 ends the
    // bitmap, 2 is a delta with two more bytes, and 3 or more copies that many literal bytes,
    // padded to an even number. The plane lists the expected indices, first stored row first.
    struct row {
        const char *name;
        int width, height;
        std::vector<uint8_t> codes;
        std::vector<uint8_t> plane;
    };
    // clang-format off
    const row rows[] = {
        {"run past the row end", 4, 2, {6, 5, 0, 0, 1, 9, 3, 8, 0, 1}, {5, 5, 5, 5, 9, 8, 8, 8}},
        {"delta keeps the position", 4, 1, {2, 1, 0, 2, 3, 1, 2, 7, 0, 1}, {1, 1, 7, 7}},
        {"odd absolute run skips a pad byte", 4, 2, {0, 3, 1, 2, 3, 0xee, 1, 4, 0, 0, 0, 4, 5, 6, 7, 8, 0, 1},
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"absolute run longer than the row", 3, 2, {0, 5, 1, 2, 3, 4, 5, 0xee, 0, 0, 2, 7, 0, 1},
         {1, 2, 3, 7, 7, 0}},
        {"end of bitmap before the last row", 2, 3, {2, 4, 0, 1}, {4, 4, 0, 0, 0, 0}},
        {"short row is zero-filled", 5, 1, {1, 9, 0, 1}, {9, 0, 0, 0, 0}},
    };
    // clang-format on
    img_temp_dir tmp;
    // Traced for the long absolute run, 3 wide: 0, 5 announces five literals, of which 1, 2, 3
    // fill the row and 4, 5 are dropped. The pad byte 0xee is skipped, 0, 0 ends the row, and 2, 7
    // then gives 7, 7 with the last pixel left at 0.
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        std::string path = tmp.write("f.bmp", bmp_rle_file(r.width, r.height, r.codes));
        // A filler other than 0 proves that pixels no code defines are set to 0 by the reader and
        // not just left alone.
        std::vector<uint8_t> plane(r.plane.size(), 0xcc);
        uint32_t palette[256];
        ASSERT_EQ(img_read_indexed(path.c_str(), r.width, r.height, plane.data(), palette), IMG_OK);
        EXPECT_EQ(plane, r.plane);
        std::vector<uint8_t> red(plane.size()), green(plane.size()), blue(plane.size());
        ASSERT_EQ(img_read_rgb(path.c_str(), r.width, r.height, red.data(), green.data(), blue.data()), IMG_OK);
        for (size_t i = 0; i < plane.size(); i++) {
            // Undefined pixels have index 0 and so take the colour of palette entry 0, here 3,
            // 255, 0xa5, not black.
            EXPECT_EQ(red[i], pal(r.plane[i], 0)) << i;
            EXPECT_EQ(green[i], pal(r.plane[i], 1)) << i;
            EXPECT_EQ(blue[i], pal(r.plane[i], 2)) << i;
        }
        // Every cut before the final code fails.
        for (size_t n = 0; n + 1 < r.codes.size(); n++) {
            // The cuts run up to codes.size() - 2 bytes, so at least the whole final end-of-bitmap
            // pair is gone. The header still states the full size, and the plane from above is
            // large enough for whatever is decoded before the error.
            std::vector<uint8_t> cut(r.codes.begin(), r.codes.begin() + long(n));
            path = tmp.write("cut.bmp", bmp_rle_file(r.width, r.height, cut));
            EXPECT_EQ(img_read_indexed(path.c_str(), plane.data(), palette), IMG_ERR_READ) << n;
        }
    }
}

TEST(BmpRead, Refusals)
{
    // Sets the size on a copy of the fields, since these cases have no rows to derive it from and
    // many state a size the data does not match.
    auto sized = [](bmp_fields s, int32_t w, int32_t h) { s.width = w, s.height = h; return s; };
    struct row {
        const char *name;
        bmp_fields hdr;
        size_t data_bytes;
        int info, rgb, indexed;
    };
    // The indexed results show which check comes first: a depth above 8 gives IMG_ERR_KIND even
    // when the compression or the depth itself is also unsupported, as with 24 bits and
    // compression 2 or with 12 bits. A picture without pixels succeeds however large its other
    // side is, but an unsupported compression is still refused.
    const row rows[] = {
        {"12-byte header", sized(fields(8, 0, {}, 12), 2, 2), 16, IMG_ERR_FORMAT, IMG_ERR_FORMAT, IMG_ERR_FORMAT},
        {"39-byte header", sized(fields(8, 0, {}, 39), 2, 2), 16, IMG_ERR_FORMAT, IMG_ERR_FORMAT, IMG_ERR_FORMAT},
        {"4-bit rle", sized(fields(4, 2), 2, 2), 16, IMG_OK, IMG_ERR_COMPRESSION, IMG_ERR_COMPRESSION},
        {"24-bit, compression 2", sized(fields(24, 2), 2, 2), 16, IMG_OK, IMG_ERR_COMPRESSION, IMG_ERR_KIND},
        {"8-bit rle on a 4-bit image", sized(fields(4, 1), 2, 2), 16, IMG_OK, IMG_ERR_COMPRESSION, IMG_ERR_COMPRESSION},
        {"8-bit rle on a 1-bit image", sized(fields(1, 1), 2, 2), 16, IMG_OK, IMG_ERR_COMPRESSION, IMG_ERR_COMPRESSION},
        {"16-bit read indexed", sized(fields(16), 2, 2), 16, IMG_OK, IMG_OK, IMG_ERR_KIND},
        {"3 bits", sized(fields(3), 2, 2), 16, IMG_OK, IMG_ERR_FORMAT, IMG_ERR_FORMAT},
        {"0 bits", sized(fields(0), 2, 2), 16, IMG_OK, IMG_ERR_FORMAT, IMG_ERR_FORMAT},
        {"12 bits", sized(fields(12), 2, 2), 16, IMG_OK, IMG_ERR_FORMAT, IMG_ERR_KIND},
        {"64 bits", sized(fields(64), 2, 2), 64, IMG_OK, IMG_ERR_FORMAT, IMG_ERR_KIND},
        {"top-down rows", sized(fields(8), 2, -2), 16, IMG_OK, IMG_ERR_KIND, IMG_ERR_KIND},
        {"negative width", sized(fields(8), -2, 2), 16, IMG_OK, IMG_ERR_KIND, IMG_ERR_KIND},
        {"40000 x 40000", sized(fields(8), 40000, 40000), 16, IMG_OK, IMG_ERR_KIND, IMG_ERR_KIND},
        {"width overflowing 32 bits", sized(fields(32), 0x7fffffff, 0x7fffffff), 16, IMG_OK, IMG_ERR_KIND, IMG_ERR_KIND},
        {"row longer than the file", sized(fields(32), 1 << 20, 1), 16, IMG_OK, IMG_ERR_READ, IMG_ERR_KIND},
        {"rows missing", sized(fields(8), 4, 3), 8, IMG_OK, IMG_ERR_READ, IMG_ERR_READ},
        {"zero width", sized(fields(8), 0, 3), 0, IMG_OK, IMG_OK, IMG_OK},
        {"zero width, huge height", sized(fields(8), 0, 0x7fffffff), 0, IMG_OK, IMG_OK, IMG_OK},
        {"zero width, huge height, rle", sized(fields(8, 1), 0, 0x7fffffff), 0, IMG_OK, IMG_OK, IMG_OK},
        {"empty 4-bit with 8-bit rle", sized(fields(4, 1), 0, 0), 0, IMG_OK, IMG_ERR_COMPRESSION, IMG_ERR_COMPRESSION},
        {"zero height, huge width", sized(fields(24), 0x7fffffff, 0), 0, IMG_OK, IMG_OK, IMG_ERR_KIND},
    };
    img_temp_dir tmp;
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // The rows are data_bytes bytes of value 1, whatever size the header claims.
        std::string path = tmp.write("f.bmp", bmp_head(r.hdr, r.data_bytes).fill(r.data_bytes, 1));
        int w = 0, h = 0;
        EXPECT_EQ(bmp_info(path.c_str(), &w, &h, nullptr, nullptr), r.info);
        if (r.info == IMG_OK) {
            EXPECT_EQ(w, r.hdr.width);
            EXPECT_EQ(h, r.hdr.height);  // as stored, also when negative
        }
        // The one 64-byte plane serves all three colours. That is enough because the largest size
        // here that gets as far as its rows is 4 x 3; bigger claims must fail before a pixel is
        // stored.
        std::vector<uint8_t> plane(64, 0xee);
        std::vector<uint32_t> palette(256, 7);
        EXPECT_EQ(bmp_read_rgb(path.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, plane.data(), plane.data(), plane.data()), r.rgb);
        EXPECT_EQ(bmp_read_indexed(path.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, plane.data(), palette.data()), r.indexed);
        if (r.indexed != IMG_OK) {
            EXPECT_EQ(palette[0], 7u);  // written on success only
        }
        // Bytes behind the stated picture must keep their filler after both reads, whether they
        // succeeded or not. The limits keep the iterator inside the plane: the wide cases are left
        // out, and a zero width gives 0 even with a height of 0x7fffffff, so the whole plane is
        // then checked.
        if (r.info == IMG_OK && r.hdr.width >= 0 && r.hdr.height >= 0 && r.hdr.width < 64) {
            EXPECT_TRUE(std::all_of(plane.begin() + r.hdr.width * r.hdr.height, plane.end(),
                                    [](uint8_t v) { return v == 0xee; }));
        }
    }
}

TEST(BmpRead, ProbeAndShortHeaders)
{
    img_temp_dir tmp;
    rows_t one = {{1}};
    // The 9 is a value the probe does not produce, so the checks can tell a written result from an
    // untouched one.
    int compressed = 9;
    std::string path = tmp.write("f.bmp", bmp_file(fields(16, 3, {0xf800, 0x07e0, 0x1f}), one));
    EXPECT_EQ(bmp_probe(path.c_str(), &compressed), IMG_PROBE_MATCH);
    EXPECT_EQ(compressed, 1);  // bit fields count as compressed
    path = tmp.write("f.bmp", bmp_file(fields(8), one));
    EXPECT_EQ(bmp_probe(path.c_str(), &compressed), IMG_PROBE_MATCH);
    EXPECT_EQ(compressed, 0);
    // Only the first signature letter fits. The 200 bytes are longer than both headers together,
    // so the refusal comes from the signature, not from a short file, and must leave the output
    // untouched.
    path = tmp.write("f.bmp", img_bytes().text("BX").size_to(200));
    compressed = 9;
    EXPECT_EQ(bmp_probe(path.c_str(), &compressed), 0);
    EXPECT_EQ(compressed, 9);
    EXPECT_EQ(bmp_info(path.c_str(), nullptr, nullptr, nullptr, nullptr), IMG_ERR_FORMAT);
    EXPECT_EQ(bmp_probe("/nonexistent/f.bmp", nullptr), IMG_ERR_OPEN);
    EXPECT_EQ(bmp_read_rgb("/nonexistent/f.bmp", IMG_ANY_SIZE, IMG_ANY_SIZE, nullptr, nullptr, nullptr), IMG_ERR_OPEN);
}

// Every cut of valid files fails with a read error: headers, palette, masks
// and rows alike.
TEST(BmpRead, TruncatedAtEveryByte)
{
    // In each file the rows end in padding: one byte in the first, two in the others. A cut that
    // loses nothing but padding must therefore fail as well.
    const img_bytes files[] = {
        bmp_file(fields(8, 0, {}, 40, 4), {{0, 1, 2}, {3, 2, 1}}),
        bmp_file(fields(16, 3, {0xf800, 0x07e0, 0x1f}), {{0xffff, 1, 2}}),
        bmp_file(fields(24, 0, {}, 124), {{0x123456, 0xabcdef}}),
    };
    img_temp_dir tmp;
    for (const img_bytes &full : files) {
        for (size_t n = 0; n < full.size(); n++) {
            img_bytes cut = full;
            cut.size_to(n);
            std::string path = tmp.write("f.bmp", cut);
            // Six pixels fit the largest of the three pictures, 3 x 2. This form of the read call
            // takes no expected size, so the planes have to be large enough beforehand.
            std::vector<uint8_t> r(6), g(6), b(6);
            // The empty file and a cut inside the signature count as read errors too, not as an
            // unknown format.
            EXPECT_EQ(img_read_rgb(path.c_str(), r.data(), g.data(), b.data()), IMG_ERR_READ) << n;
        }
    }
}

}  // namespace
