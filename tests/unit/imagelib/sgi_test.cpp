// SGI reader tests: fixtures written byte by byte (verbatim and run-length),
// decoding, kind refusals, lying tables, overrunning runs and truncation.
#include "fixture_io.h"
#include "imagelib/img_internal.h"
#include <gtest/gtest.h>

namespace {

// The header fields a test may vary. Left alone they describe a valid verbatim greyscale image of
// 4 x 2 pixels, so a test sets only what it is about.
struct sgi_fields {
    uint8_t storage = 0;
    uint8_t bytes_per_channel = 1;
    uint16_t dimension = 2;
    uint16_t xsize = 4;
    uint16_t ysize = 2;
    uint16_t zsize = 1;
    uint32_t pixel_min = 0;
    uint32_t pixel_max = 255;
    uint32_t colormap_kind = 0;
};

// The fields before the name take 24 bytes, the name 80 and the colour map kind 4, which makes
// 108. The rest is zero up to 512, where the pixels or the scanline tables begin. Nothing is
// checked here, so tests can also build headers the reader must refuse.
bytes sgi_header(const sgi_fields &f)
{
    bytes b;
    // 474 is 0x01DA, the SGI magic number, stored high byte first. HeaderFailures spoils its
    // second byte.
    put16(b, 474);
    put8(b, f.storage);
    put8(b, f.bytes_per_channel);
    put16(b, f.dimension);
    put16(b, f.xsize);
    put16(b, f.ysize);
    put16(b, f.zsize);
    put32(b, f.pixel_min);
    put32(b, f.pixel_max);
    put32(b, 0);
    const char name[] = "fixture";
    for (int i = 0; i < 80; i++)
        put8(b, i < int(sizeof name) ? name[i] : 0);
    put32(b, f.colormap_kind);
    b.resize(512, 0);
    return b;
}

// Scanline s holds row s % ysize of channel s / ysize, bottom row first.
using scanlines = std::vector<bytes>;

// Verbatim files have no tables: the scanlines follow the header directly, so their order in the
// vector alone decides which row and channel each one is.
bytes sgi_verbatim(const sgi_fields &f, const scanlines &lines)
{
    bytes b = sgi_header(f);
    for (const bytes &line : lines)
        b.insert(b.end(), line.begin(), line.end());
    return b;
}

// Runs of three or more equal bytes become run packets, the rest literals.
bytes sgi_encode_row(const bytes &row)
{
    // A packet starts with a count byte. With the high bit clear, the next byte is repeated that
    // many times; with it set, that many literal bytes follow; a count of zero ends the row. The
    // row 5 5 5 7 8 becomes 03 05 82 07 08 00.
    bytes out;
    size_t i = 0;
    while (i < row.size()) {
        size_t run = 1;
        // The count has only seven bits, so a run stops at 127. A row of 300 equal bytes becomes
        // runs of 127, 127 and 46.
        while (i + run < row.size() && row[i + run] == row[i] && run < 127)
            run++;
        if (run >= 3) {
            put8(out, unsigned(run));
            put8(out, row[i]);
            i += run;
            continue;
        }
        size_t start = i;
        while (i < row.size() && i - start < 127) {
            // The literal ends just before three equal bytes, which the outer loop then stores as
            // a run. This cannot stop at the very first byte, because a run of three there was
            // already taken above, so a literal packet is never empty.
            if (i + 2 < row.size() && row[i] == row[i + 1] && row[i] == row[i + 2])
                break;
            i++;
        }
        put8(out, 0x80 | unsigned(i - start));
        out.insert(out.end(), row.begin() + long(start), row.begin() + long(i));
    }
    put8(out, 0);
    return out;
}

// Run-length file with one stored line per scanline (already encoded), laid
// out after the tables in order or in reverse order.
bytes sgi_rle(sgi_fields f, const scanlines &stored, bool reversed = false)
{
    // A verbatim value would contradict the tables written below. Other nonzero values stay, which
    // lets a case store 2 and check that it reads as run-length too.
    if (f.storage == 0)
        f.storage = 1;
    bytes b = sgi_header(f);
    const size_t n = stored.size();
    const size_t tables = b.size();
    // Room for both tables is made first, n offsets and then n lengths of four bytes each, so that
    // the data offsets taken in the loop are final.
    b.resize(tables + 8 * n, 0);
    for (size_t k = 0; k < n; k++) {
        // k counts positions in the file and s is the scanline stored there. Reversed with three
        // lines, scanline 2 comes first, at 512 + 24 = 536, while its table entries stay in slot
        // 2.
        size_t s = reversed ? n - 1 - k : k;
        // The current size is the offset at which this line will start, so it has to be recorded
        // before the line is appended.
        set32(b, tables + 4 * s, uint32_t(b.size()));
        set32(b, tables + 4 * (n + s), uint32_t(stored[s].size()));
        b.insert(b.end(), stored[s].begin(), stored[s].end());
    }
    return b;
}

scanlines sgi_encode(const scanlines &lines)
{
    scanlines out;
    for (const bytes &line : lines)
        out.push_back(sgi_encode_row(line));
    return out;
}

// Content with runs (row 0 one long run) and changing values elsewhere.
uint8_t pattern(int c, int x, int y)
{
    if (y == 0)
        return uint8_t(200 + c);
    // The value changes every three pixels, so full steps become run packets and a remainder
    // becomes a literal. In channel 0, row 1 of a 5-pixel image is 11 11 11 40 40: one run of
    // three, then a literal of two. The 70 per channel exposes swapped planes.
    return uint8_t((x / 3) * 29 + y * 11 + c * 70);
}

scanlines pattern_lines(const sgi_fields &f)
{
    scanlines lines;
    // Channels are the outer loop, so row y of channel c lands at c * ysize + y, the scanline
    // order both file builders expect.
    for (int c = 0; c < f.zsize; c++)
        for (int y = 0; y < f.ysize; y++) {
            bytes row;
            for (int x = 0; x < f.xsize; x++)
                row.push_back(pattern(c, x, y));
            lines.push_back(row);
        }
    return lines;
}

// The storage field picks the layout, so one set of fields describes both the header and the data
// after it.
bytes pattern_file(const sgi_fields &f)
{
    scanlines lines = pattern_lines(f);
    return f.storage ? sgi_rle(f, sgi_encode(lines)) : sgi_verbatim(f, lines);
}

// The expected plane keeps the bottom row first, exactly as the scanlines are stored, so no flip
// is needed when comparing.
bytes channel_plane(const sgi_fields &f, int c)
{
    bytes plane;
    for (int y = 0; y < f.ysize; y++)
        for (int x = 0; x < f.xsize; x++)
            plane.push_back(pattern(c, x, y));
    return plane;
}

struct decode_case {
    const char *name;
    sgi_fields fields;
};

sgi_fields make(uint8_t storage, uint16_t dimension, uint16_t z, uint16_t x, uint16_t y)
{
    sgi_fields f;
    f.storage = storage;
    f.dimension = dimension;
    f.zsize = z;
    f.xsize = x;
    f.ysize = y;
    return f;
}

// The limits are the wrong way round, 250 above 3. A reader that scaled or clamped pixels by them
// would no longer return the pattern.
sgi_fields with_ignored_fields(sgi_fields f)
{
    f.colormap_kind = 1;  // dithered
    f.pixel_min = 250;
    f.pixel_max = 3;
    return f;
}

const decode_case DECODE_CASES[] = {
    {"grey_verbatim", make(0, 2, 1, 5, 4)},
    {"grey_rle", make(1, 2, 1, 5, 4)},
    {"grey_rle_runs_longer_than_a_packet", make(1, 2, 1, 300, 3)},
    {"grey_storage_2_is_rle", make(2, 2, 1, 5, 2)},
    {"rgb_verbatim", make(0, 3, 3, 6, 3)},
    {"rgb_rle", make(1, 3, 3, 6, 3)},
    {"rgba_verbatim", make(0, 3, 4, 4, 2)},
    {"rgba_rle", make(1, 3, 4, 4, 2)},
    {"colour_map_kind_and_limits_ignored", with_ignored_fields(make(1, 3, 3, 3, 2))},
};

class SgiDecode : public testing::TestWithParam<decode_case> {};

// Each fixture goes through probe, info and both reads, all checked against the fields that built
// it. Greyscale must work as indexed and as RGB; three or four channels must work as RGB only.
TEST_P(SgiDecode, ReadsEveryEntryPoint)
{
    const sgi_fields &f = GetParam().fields;
    const std::string path = write_fixture(std::string(GetParam().name) + ".sgi", pattern_file(f));
    const bool grey = f.zsize == 1;
    const size_t n = size_t(f.xsize) * f.ysize;

    int compressed = -1;
    EXPECT_EQ(sgi_probe(path.c_str(), &compressed), IMG_PROBE_MATCH);
    EXPECT_EQ(compressed, f.storage != 0 ? 1 : 0);

    int w = -1, h = -1, kind = -1, colours = -1;
    ASSERT_EQ(sgi_info(path.c_str(), &w, &h, &kind, &colours), IMG_OK);
    EXPECT_EQ(w, f.xsize);
    EXPECT_EQ(h, f.ysize);
    EXPECT_EQ(kind, grey ? IMG_KIND_INDEXED : IMG_KIND_TRUECOLOR);
    EXPECT_EQ(colours, grey ? 256 : 0);

    rgb_planes rgb(n);
    ASSERT_EQ(sgi_read_rgb(path.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, rgb.red.data(),
                           rgb.green.data(), rgb.blue.data()),
              IMG_OK);
    EXPECT_EQ(rgb.red, channel_plane(f, 0));
    // For greyscale the single channel is repeated in all three planes.
    EXPECT_EQ(rgb.green, channel_plane(f, grey ? 0 : 1));
    EXPECT_EQ(rgb.blue, channel_plane(f, grey ? 0 : 2));

    rgb_planes sized(n);
    EXPECT_EQ(sgi_read_rgb(path.c_str(), f.xsize, f.ysize, sized.red.data(), sized.green.data(),
                           sized.blue.data()),
              IMG_OK);
    EXPECT_EQ(sized.red, rgb.red);
    // A height that is off by one must be refused before anything is written, which the untouched
    // planes show.
    rgb_planes wrong(n);
    EXPECT_EQ(sgi_read_rgb(path.c_str(), f.xsize, f.ysize - 1, wrong.red.data(),
                           wrong.green.data(), wrong.blue.data()),
              IMG_ERR_KIND);
    EXPECT_TRUE(wrong.untouched());

    indexed_plane ix(n);
    const int rc = sgi_read_indexed(path.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, ix.index.data(),
                                    ix.palette.data());
    if (grey) {
        ASSERT_EQ(rc, IMG_OK);
        EXPECT_EQ(ix.index, channel_plane(f, 0));
        // The palette of a greyscale file is a plain ramp with the index in all three colour
        // bytes, so entry 0x80 is 0x808080.
        for (uint32_t i = 0; i < 256; i++)
            EXPECT_EQ(ix.palette[i], i * 0x010101u) << i;
    } else {
        EXPECT_EQ(rc, IMG_ERR_KIND);
        EXPECT_EQ(ix.palette[0], UNTOUCHED_WORD);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SgiDecode, testing::ValuesIn(DECODE_CASES),
                         [](const testing::TestParamInfo<decode_case> &i) { return i.param.name; });

TEST(Sgi, DetectionCodes)
{
    sgi_fields f = make(0, 2, 1, 5, 4);
    int code = -1;
    ASSERT_EQ(img_format(write_fixture("detect_verbatim.sgi", pattern_file(f)).c_str(), &code), IMG_OK);
    EXPECT_EQ(code, 5);
    f.storage = 1;
    const std::string rle = write_fixture("detect_rle.sgi", pattern_file(f));
    ASSERT_EQ(img_format(rle.c_str(), &code), IMG_OK);
    EXPECT_EQ(code, 0x105);

    // Through the public sized read as well.
    indexed_plane ix(20);
    EXPECT_EQ(img_read_indexed(rle.c_str(), 5, 4, ix.index.data(), ix.palette.data()), IMG_OK);
    EXPECT_EQ(ix.index, channel_plane(f, 0));
    // 4 x 5 has the same 20 pixels as 5 x 4 and is still refused, so width and height are compared
    // one by one and not as an area.
    EXPECT_EQ(img_read_indexed(rle.c_str(), 4, 5, ix.index.data(), ix.palette.data()), IMG_ERR_KIND);
}

struct kind_case {
    const char *name;
    uint8_t bytes_per_channel;
    uint16_t dimension;
    uint16_t zsize;
};

// Each row departs from the accepted layouts: one byte per channel with either two dimensions and
// one channel, or three dimensions and three or four channels. Even a single channel is refused
// when the header calls it three-dimensional.
const kind_case KIND_CASES[] = {
    {"grey_as_three_dimensional", 1, 3, 1},
    {"one_dimensional", 1, 1, 1},
    {"two_bytes_grey", 2, 2, 1},
    {"two_bytes_rgb", 2, 3, 3},
    {"zero_bytes", 0, 2, 1},
    {"two_dimensional_three_channels", 1, 2, 3},
    {"two_channels", 1, 3, 2},
    {"five_channels", 1, 3, 5},
};

class SgiKind : public testing::TestWithParam<kind_case> {};

TEST_P(SgiKind, RefusedByInfoAndBothReads)
{
    sgi_fields f = make(0, GetParam().dimension, GetParam().zsize, 5, 3);
    f.bytes_per_channel = GetParam().bytes_per_channel;
    bytes file = sgi_header(f);
    // 150 bytes of data cover the largest case, five channels, and would do even at two bytes
    // each. The refusal therefore cannot come from a file that is too short.
    file.resize(file.size() + 5 * 3 * 5 * 2, 7);
    const std::string path = write_fixture(std::string("kind_") + GetParam().name + ".sgi", file);

    // The probe still matches, so an unsupported layout is recognised as SGI and refused later by
    // kind, not reported as an unknown format.
    EXPECT_EQ(sgi_probe(path.c_str(), nullptr), IMG_PROBE_MATCH);
    // The starting values show which outputs info writes when it refuses: the size is filled in,
    // while kind and colours must keep their -7.
    int w = -1, h = -1, kind = -7, colours = -7;
    EXPECT_EQ(sgi_info(path.c_str(), &w, &h, &kind, &colours), IMG_ERR_KIND);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(kind, -7);
    EXPECT_EQ(colours, -7);
    rgb_planes rgb(15);
    EXPECT_EQ(sgi_read_rgb(path.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, rgb.red.data(),
                           rgb.green.data(), rgb.blue.data()),
              IMG_ERR_KIND);
    EXPECT_TRUE(rgb.untouched());
    indexed_plane ix(15);
    EXPECT_EQ(sgi_read_indexed(path.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, ix.index.data(),
                               ix.palette.data()),
              IMG_ERR_KIND);
    EXPECT_EQ(ix.palette[0], UNTOUCHED_WORD);
}

INSTANTIATE_TEST_SUITE_P(Cases, SgiKind, testing::ValuesIn(KIND_CASES),
                         [](const testing::TestParamInfo<kind_case> &i) { return i.param.name; });

TEST(Sgi, HeaderFailures)
{
    const std::string missing = fixture_path("does_not_exist.sgi");
    // One small plane can serve as all three outputs, since every read in this test has to fail.
    uint8_t plane[20];
    uint32_t palette[256];
    EXPECT_EQ(sgi_probe(missing.c_str(), nullptr), IMG_ERR_OPEN);
    EXPECT_EQ(sgi_info(missing.c_str(), nullptr, nullptr, nullptr, nullptr), IMG_ERR_OPEN);
    EXPECT_EQ(sgi_read_rgb(missing.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, plane, plane, plane),
              IMG_ERR_OPEN);
    EXPECT_EQ(sgi_read_indexed(missing.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, plane, palette),
              IMG_ERR_OPEN);

    bytes file = pattern_file(make(0, 2, 1, 5, 4));
    // This is the low byte of the magic number, 0xDA in a valid file. The probe then reports 0,
    // which is no match but no error either, and leaves the compressed flag at 9.
    file[1] = 0xDB;
    const std::string other = write_fixture("wrong_magic.sgi", file);
    int compressed = 9;
    EXPECT_EQ(sgi_probe(other.c_str(), &compressed), 0);
    EXPECT_EQ(compressed, 9);
    EXPECT_EQ(sgi_info(other.c_str(), nullptr, nullptr, nullptr, nullptr), IMG_ERR_FORMAT);
    EXPECT_EQ(sgi_read_rgb(other.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, plane, plane, plane),
              IMG_ERR_FORMAT);
    EXPECT_EQ(sgi_read_indexed(other.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, plane, palette),
              IMG_ERR_FORMAT);
}

// Cutting a file anywhere must give a clean IMG_ERR_READ from every read.
TEST(Sgi, TruncatedAtEveryByte)
{
    // Greyscale and colour, each verbatim and run-length, so the cuts fall in the header, both
    // tables, packets and plain pixels.
    const sgi_fields cases[] = {make(0, 2, 1, 5, 3), make(1, 2, 1, 5, 3), make(0, 3, 3, 4, 2),
                                make(1, 3, 3, 4, 2)};
    for (const sgi_fields &f : cases) {
        const bytes whole = pattern_file(f);
        const size_t n = size_t(f.xsize) * f.ysize;
        for (size_t cut = 0; cut < whole.size(); cut++) {
            SCOPED_TRACE("storage " + std::to_string(f.storage) + " zsize " +
                         std::to_string(f.zsize) + " cut at " + std::to_string(cut));
            const std::string path =
                write_fixture("cut.sgi", bytes(whole.begin(), whole.begin() + long(cut)));
            // From 512 bytes on the header is complete and only the data is short.
            const bool header = cut >= 512;
            // The indexed read refuses colour files by kind as soon as it has a whole header, so
            // for those a cut in the data gives IMG_ERR_KIND and not IMG_ERR_READ.
            expect_cut_file_refused({0, sgi_probe, sgi_info, sgi_read_indexed, sgi_read_rgb}, path, n,
                                    header, f.zsize == 1 || !header ? IMG_ERR_READ : IMG_ERR_KIND);
        }
    }
}

// Greyscale 4 x 2 run-length fixtures with hand-made stored lines: what a row
// gets when its packets fall short of it or run past it. The line under test
// is the top row, so a run past its end would leave the plane.
struct rle_case {
    const char *name;
    bytes row;
    bytes want_row;
};

// Marks the pixels a read must leave as they were before the call.
constexpr uint8_t U = UNTOUCHED;

// The row is 4 pixels wide. 0x7F asks for 127 copies and 0x86 for six literals, and both are cut
// to four. 0x85 promises five literals with two stored, so two arrive. A run count as the last
// stored byte has no value and adds nothing. In each case the read as a whole still succeeds.
const rle_case RLE_CASES[] = {
    {"short_row_keeps_the_rest", {0x02, 9, 0}, {9, 9, U, U}},
    {"run_past_row_end_is_cut", {0x7F, 5, 0}, {5, 5, 5, 5}},
    {"literal_past_row_end_is_cut", {0x86, 1, 2, 3, 4, 5, 6, 0}, {1, 2, 3, 4}},
    {"packets_after_a_full_row_are_ignored", {0x04, 1, 0x03, 2, 0}, {1, 1, 1, 1}},
    {"literal_past_stored_length", {0x85, 1, 2}, {1, 2, U, U}},
    {"run_count_without_value", {0x81, 3, 0x03}, {3, U, U, U}},
    {"no_terminating_zero", {0x02, 7, 0x81, 8}, {7, 7, 8, U}},
    {"empty_stored_line", {}, {U, U, U, U}},
    {"stored_line_longer_than_row", [] {
         // The first packet fills the row, so the remaining bytes up to 300 must have no effect,
         // although they look like literal packets.
         bytes b{0x04, 3, 0};
         b.resize(300, 0x81);
         return b;
     }(),
     {3, 3, 3, 3}},
};

class SgiRle : public testing::TestWithParam<rle_case> {};

TEST_P(SgiRle, StaysInsideTheRow)
{
    sgi_fields f = make(1, 2, 1, 4, 2);
    // The bottom row is complete and valid, so a fault in the row above it must not change these
    // four pixels either.
    const bytes row0{0x84, 10, 20, 30, 40, 0};
    const std::string path = write_fixture(std::string("rle_") + GetParam().name + ".sgi",
                                           sgi_rle(f, {row0, GetParam().row}));
    indexed_plane ix(8);
    ASSERT_EQ(sgi_read_indexed(path.c_str(), 4, 2, ix.index.data(), ix.palette.data()), IMG_OK);
    bytes want{10, 20, 30, 40};
    want.insert(want.end(), GetParam().want_row.begin(), GetParam().want_row.end());
    EXPECT_EQ(ix.index, want);
}

INSTANTIATE_TEST_SUITE_P(Cases, SgiRle, testing::ValuesIn(RLE_CASES),
                         [](const testing::TestParamInfo<rle_case> &i) { return i.param.name; });

TEST(Sgi, TablesDecideTheOrderOfReading)
{
    sgi_fields f = make(1, 3, 3, 6, 3);
    const scanlines stored = sgi_encode(pattern_lines(f));
    // The file now starts with the last scanline, the top row of blue. A reader that took the data
    // in file order and ignored the offsets would mix up rows and channels.
    const std::string path = write_fixture("reversed.sgi", sgi_rle(f, stored, true));
    rgb_planes rgb(18);
    ASSERT_EQ(sgi_read_rgb(path.c_str(), 6, 3, rgb.red.data(), rgb.green.data(), rgb.blue.data()),
              IMG_OK);
    EXPECT_EQ(rgb.red, channel_plane(f, 0));
    EXPECT_EQ(rgb.green, channel_plane(f, 1));
    EXPECT_EQ(rgb.blue, channel_plane(f, 2));

    // Every scanline pointing at one stored run.
    sgi_fields g = make(1, 2, 1, 4, 3);
    // Three scanlines need 24 bytes of tables, so the first stored line starts at 536. The loop
    // points the other two entries at it, with its length of 3, and all twelve pixels must become
    // 77.
    bytes file = sgi_rle(g, {{0x04, 77, 0}, {0x04, 1, 0}, {0x04, 2, 0}});
    for (int s = 1; s < 3; s++) {
        set32(file, 512 + 4 * s, uint32_t(512 + 24));
        set32(file, 512 + 12 + 4 * s, 3);
    }
    indexed_plane ix(12);
    ASSERT_EQ(sgi_read_indexed(write_fixture("shared.sgi", file).c_str(), 4, 3, ix.index.data(),
                               ix.palette.data()),
              IMG_OK);
    EXPECT_EQ(ix.index, bytes(12, 77));
}

// Offset and length tables that point outside the file: a clean read error,
// and no allocation sized by the lie.
TEST(Sgi, LyingTables)
{
    struct lie {
        const char *name;
        int scanline;
        bool length;
        uint32_t value;
    };
    // Each entry spoils one table slot. The last one matters for the arithmetic: scanline 2 starts
    // at 542, and adding 0xFFFFFFF0 in 32 bits would wrap to 526, which looks like a position
    // inside the 545-byte file.
    const lie lies[] = {
        {"offset_past_end", 1, false, 100000},
        {"offset_huge", 0, false, 0xFFFFFFFF},
        {"length_past_end", 1, true, 1000},
        {"length_huge", 0, true, 0xFFFFFFFF},
        {"length_huge_on_last_line", 2, true, 0xFFFFFFF0},
    };
    const sgi_fields f = make(1, 2, 1, 4, 3);
    for (const lie &l : lies) {
        SCOPED_TRACE(l.name);
        bytes file = sgi_rle(f, {{0x04, 1, 0}, {0x04, 2, 0}, {0x04, 3, 0}});
        // Offsets start at 512 and lengths 12 bytes later, after three entries of four bytes. The
        // length of scanline 2 is therefore at 512 + 12 + 8 = 532.
        set32(file, 512 + (l.length ? 12 : 0) + 4 * l.scanline, l.value);
        indexed_plane ix(12);
        EXPECT_EQ(sgi_read_indexed(write_fixture("lie.sgi", file).c_str(), IMG_ANY_SIZE,
                                   IMG_ANY_SIZE, ix.index.data(), ix.palette.data()),
                  IMG_ERR_READ);
        // Rows before the bad one were read.
        for (int s = 0; s < l.scanline; s++)
            EXPECT_EQ(ix.index[4 * s], s + 1);
    }

    // Tables that claim more scanlines than the file holds.
    sgi_fields big = make(1, 3, 4, 4, 60000);
    // Four channels of 60000 rows make 240000 scanlines, whose tables would take 1920000 bytes.
    // The file holds 88 bytes after its header.
    bytes file = sgi_header(big);
    file.resize(600, 0);
    rgb_planes rgb(size_t(4) * 60000);
    EXPECT_EQ(sgi_read_rgb(write_fixture("short_tables.sgi", file).c_str(), IMG_ANY_SIZE,
                           IMG_ANY_SIZE, rgb.red.data(), rgb.green.data(), rgb.blue.data()),
              IMG_ERR_READ);
}

TEST(Sgi, AlphaScanlinesAreNeverRead)
{
    // The alpha channel's table entries point outside the file.
    sgi_fields f = make(1, 3, 4, 4, 2);
    bytes file = sgi_rle(f, sgi_encode(pattern_lines(f)));
    // With two rows per channel, scanlines 6 and 7 belong to channel 3, the alpha. Following
    // either offset would fail the read, so success shows that only the first three channels are
    // visited.
    for (int s = 6; s < 8; s++)
        set32(file, 512 + 4 * s, 0xFFFFFF00);
    rgb_planes rgb(8);
    EXPECT_EQ(sgi_read_rgb(write_fixture("alpha_lies.sgi", file).c_str(), 4, 2, rgb.red.data(),
                           rgb.green.data(), rgb.blue.data()),
              IMG_OK);
    EXPECT_EQ(rgb.blue, channel_plane(f, 2));
}

TEST(Sgi, SizesNoPlaneCanHold)
{
    // 65535 x 65535 overflows the library's plane limit: refused before any
    // read; info still reports the header.
    sgi_fields f = make(0, 2, 1, 65535, 65535);
    bytes file = sgi_header(f);
    file.resize(2048, 1);
    const std::string path = write_fixture("huge.sgi", file);
    int w = 0, h = 0;
    EXPECT_EQ(sgi_info(path.c_str(), &w, &h, nullptr, nullptr), IMG_OK);
    EXPECT_EQ(w, 65535);
    // Four bytes are enough because no read in this test may write a pixel.
    uint8_t plane[4] = {U, U, U, U};
    uint32_t palette[256] = {};
    EXPECT_EQ(sgi_read_rgb(path.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, plane, plane, plane),
              IMG_ERR_KIND);
    EXPECT_EQ(sgi_read_indexed(path.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, plane, palette),
              IMG_ERR_KIND);
    EXPECT_EQ(plane[0], U);

    // An empty image reads as nothing at all, and fits no stated size.
    for (int empty_x = 0; empty_x < 2; empty_x++) {
        // Only one side is zero each time, and the file ends after its header. With width 0 and
        // height 4 there are still twelve scanlines on paper, yet the read must succeed without
        // looking for their tables.
        sgi_fields e = make(1, 3, 3, empty_x ? 0 : 4, empty_x ? 4 : 0);
        const std::string path0 = write_fixture("empty.sgi", sgi_header(e));
        EXPECT_EQ(sgi_read_rgb(path0.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, plane, plane, plane),
                  IMG_OK);
        EXPECT_EQ(plane[0], U);
        EXPECT_EQ(sgi_read_rgb(path0.c_str(), 4, 4, plane, plane, plane), IMG_ERR_KIND);
    }
}

}  // namespace
