// Detection order and result rules, dispatch with the size check, packed
// colours, byte-order helpers and the plane-size checks.
#include "img_fixture.h"
#include "imagelib/img_internal.h"
#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A valid 4 x 2 8-bit BMP with a 2-entry palette.
img_bytes small_bmp(int width = 4, int height = 2, uint32_t compression = 0)
{
    img_bytes b;
    // The pixel offset is 62: a 14-byte file header and a 40-byte info header make 54, and two
    // palette entries of four bytes add 8. A change to the palette length must change this sum and
    // the colour count of 2 further down together.
    b.text("BM").le32(0).le16(0).le16(0).le32(54 + 8);
    b.le32(40).le32(width).le32(height).le16(1).le16(8).le32(compression).le32(0);
    b.le32(0).le32(0).le32(2).le32(0);
    b.u8(0).u8(0).u8(0).u8(0).u8(255).u8(255).u8(255).u8(0);
    // Each row is four bytes whatever the width argument says. BMP pads rows to a multiple of
    // four, so the pixel data agrees with the header only for widths of 1 to 4.
    for (int y = 0; y < height; y++)
        b.u8(0).u8(1).u8(0).u8(1);
    return b;
}

// A 128-byte PCX header with nothing after it.
img_bytes pcx_header_only(int encoding)
{
    img_bytes b;
    // The PCX window is given by its inclusive corners, 0,0 to 3,1, so the header describes a 4 x
    // 2 image with 8 bits per pixel.
    b.u8(10).u8(5).u8(encoding).u8(8).le16(0).le16(0).le16(3).le16(1);
    return b.size_to(128);
}

TEST(ImgColor, PackAndUnpack)
{
    // The fourth argument lands in the top byte, then come red, green and blue, with blue lowest.
    EXPECT_EQ(img_pack_color(0x12, 0x34, 0x56, 0x78), 0x78123456u);
    // Each argument is masked before it is shifted: 0x112 gives 0x12, -1 gives 0xff, 0x256 gives
    // 0x56 and 0x1ff gives 0xff, so no excess bit spills into the neighbouring channel.
    EXPECT_EQ(img_pack_color(0x112, -1, 0x256, 0x1ff), 0xff12ff56u);  // low 8 bits only

    uint8_t r = 1, g = 1, b = 1, a = 1;
    // Every output pointer is optional. With three of them null, the call must still deliver
    // green.
    img_unpack_color(nullptr, &g, nullptr, nullptr, 0x78123456u);
    EXPECT_EQ(g, 0x34);
    EXPECT_EQ(r, 1);
    img_unpack_color(&r, &g, &b, &a, 0x78123456u);
    EXPECT_EQ(r, 0x12);
    EXPECT_EQ(g, 0x34);
    EXPECT_EQ(b, 0x56);
    EXPECT_EQ(a, 0x78);
}

TEST(ImgByteOrder, HostAndSwaps)
{
    uint16_t probe = 0x0102;
    uint8_t first;
    // Copying the byte at the lowest address finds the host's order independently of the helper: a
    // little-endian host stores 0x0102 with 0x02 first.
    std::memcpy(&first, &probe, 1);
    EXPECT_EQ(img_host_little_endian(), first == 0x02 ? 1 : 0);

    uint8_t b2[2] = {1, 2}, b4[4] = {1, 2, 3, 4};
    img_swap16(b2);
    img_swap32(b4);
    EXPECT_EQ(b2[0], 2);
    EXPECT_EQ(b2[1], 1);
    EXPECT_EQ(std::vector<uint8_t>(b4, b4 + 4), (std::vector<uint8_t>{4, 3, 2, 1}));
    // Null is accepted and ignored; these two calls pass simply by returning.
    img_swap16(nullptr);
    img_swap32(nullptr);
}

TEST(ImgByteOrder, ReadFields)
{
    img_temp_dir tmp;
    // Seven bytes: two for the 16-bit read, four for the 32-bit read and one left over to make a
    // later read fall short.
    std::string path = tmp.write("f", img_bytes().u8(0x01).u8(0xda).u8(1).u8(2).u8(3).u8(4).u8(9));
    FILE *f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    uint16_t v16 = 0;
    ASSERT_EQ(img_read16(f, &v16, 1), 1);
    if (img_host_little_endian()) {
        // The file holds 01 da. Swapped on a little-endian host that is 0x01da, or 256 + 218 =
        // 474.
        EXPECT_EQ(v16, 474);
    }
    // A null target must also leave the file position alone, because the next read expects to
    // start at offset 2.
    EXPECT_EQ(img_read16(f, nullptr, 0), 0);  // nothing read
    uint8_t raw[4];
    ASSERT_EQ(img_read32(f, raw, 0), 1);  // file order without swap
    EXPECT_EQ(std::vector<uint8_t>(raw, raw + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    uint32_t v32 = 0;
    EXPECT_EQ(img_read32(f, &v32, 1), 0);  // one byte left
    // Goes back to the same four bytes, so the swapped result can be compared with the unswapped
    // one above.
    std::fseek(f, 2, SEEK_SET);
    ASSERT_EQ(img_read32(f, &v32, 1), 1);
    // Comparing the bytes in memory instead of the number keeps the check valid on either host
    // order, since the swap flag reverses them regardless of the host.
    std::memcpy(raw, &v32, 4);
    EXPECT_EQ(std::vector<uint8_t>(raw, raw + 4), (std::vector<uint8_t>{4, 3, 2, 1}));
    std::fclose(f);
}

TEST(ImgSize, PlaneBytes)
{
    struct row {
        long w, h;
        int ok;
        size_t bytes;
    };
    // The limit is 2^30 bytes: 32768 x 32768 meets it exactly and one more column is refused.
    // Signs have to be tested per side, as -1 x -1 multiplies to a valid-looking 1. LONG_MAX x 2
    // would overflow a plain product, and 65536 x 65536 is 2^32, which wraps to 0 in 32 bits.
    const row rows[] = {
        {1, 1, 1, 1},
        {320, 200, 1, 64000},
        {1L << 15, 1L << 15, 1, size_t(1) << 30},
        {(1L << 15) + 1, 1L << 15, 0, 0},
        {0, 5, 0, 0},
        {5, 0, 0, 0},
        {-1, 5, 0, 0},
        {5, -1, 0, 0},
        {-1, -1, 0, 0},
        {LONG_MAX, 2, 0, 0},
        {65536, 65536, 0, 0},
        {(1L << 30) + 1, 1, 0, 0},
    };
    for (const row &r : rows) {
        // 7 is no row's expected size, so finding it afterwards proves that a refusal leaves the
        // output alone.
        size_t bytes = 7;
        EXPECT_EQ(img_plane_bytes(r.w, r.h, &bytes), r.ok) << r.w << " x " << r.h;
        EXPECT_EQ(bytes, r.ok ? r.bytes : 7) << r.w << " x " << r.h;
    }
}

TEST(ImgSize, CheckSize)
{
    EXPECT_EQ(img_check_size(4, 2, 4, 2), IMG_OK);
    EXPECT_EQ(img_check_size(4, 2, IMG_ANY_SIZE, IMG_ANY_SIZE), IMG_OK);
    // Same area of 8 but transposed: the sides are compared one by one, not by their product.
    EXPECT_EQ(img_check_size(4, 2, 2, 4), IMG_ERR_KIND);
    // The wildcard counts only when both sides carry it; a single one is treated as a mismatch.
    EXPECT_EQ(img_check_size(4, 2, 4, IMG_ANY_SIZE), IMG_ERR_KIND);
    EXPECT_EQ(img_check_size(0, 2, IMG_ANY_SIZE, IMG_ANY_SIZE), IMG_OK);  // empty: nothing written
    EXPECT_EQ(img_check_size(65536, 65536, IMG_ANY_SIZE, IMG_ANY_SIZE), IMG_ERR_KIND);
    // An exact match does not lift the plane limit.
    EXPECT_EQ(img_check_size(65536, 65536, 65536, 65536), IMG_ERR_KIND);
}

TEST(ImgFormat, NullCodeDoesNotOpen)
{
    // A missing file would give IMG_ERR_OPEN if anything tried to open it.
    EXPECT_EQ(img_format("/nonexistent/image.bmp", nullptr), IMG_ERR_FORMAT);
}

TEST(ImgFormat, MissingFileFailsEveryOperation)
{
    const char *path = "/nonexistent/image.bmp";
    int code = 77, w = 0;
    uint8_t plane[8] = {};
    uint32_t palette[256] = {};
    EXPECT_EQ(img_format(path, &code), IMG_ERR_OPEN);
    EXPECT_EQ(code, 77);
    EXPECT_EQ(img_info(path, &w, nullptr, nullptr, nullptr), IMG_ERR_OPEN);
    EXPECT_EQ(img_read_rgb(path, plane, plane, plane), IMG_ERR_OPEN);
    EXPECT_EQ(img_read_rgb(path, 2, 4, plane, plane, plane), IMG_ERR_OPEN);
    EXPECT_EQ(img_read_indexed(path, plane, palette), IMG_ERR_OPEN);
    EXPECT_EQ(img_read_indexed(path, 2, 4, plane, palette), IMG_ERR_OPEN);
}

// Only regular files are read. A FIFO once blocked every reader for ever in
// its open (waiting for a writer), a folder failed as a short read and a
// device was read as data: each is now refused as a file that cannot be
// opened, by every entry of every reader and by the public operations.
TEST(ImgFormat, OnlyRegularFilesAreOpened)
{
    img_temp_dir tmp;
    const std::string fifo = tmp.path("fifo");
    // Nothing ever opens the writing end, so a reader that opens the FIFO in the ordinary blocking
    // way shows up as a hung test, not as a failed expectation.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    uint8_t plane[8] = {};
    uint32_t palette[256] = {};
    int n = 0;
    typedef int (*probe_fn)(const char *, int *);
    typedef int (*info_fn)(const char *, int *, int *, int *, int *);
    typedef int (*rgb_fn)(const char *, int, int, uint8_t *, uint8_t *, uint8_t *);
    typedef int (*indexed_fn)(const char *, int, int, uint8_t *, uint32_t *);
    const struct {
        const char *name;
        probe_fn probe;
        info_fn info;
        rgb_fn rgb;
        indexed_fn indexed;
        int unopened_probe;  // libtiff's probe: a file it cannot open is not a TIFF file
    } readers[] = {
        {"bmp", bmp_probe, bmp_info, bmp_read_rgb, bmp_read_indexed, IMG_ERR_OPEN},
        {"pcx", pcx_probe, pcx_info, pcx_read_rgb, pcx_read_indexed, IMG_ERR_OPEN},
        {"gif", gif_probe, gif_info, gif_read_rgb, gif_read_indexed, IMG_ERR_OPEN},
        {"tiff", tiff_probe, tiff_info, tiff_read_rgb, tiff_read_indexed, 0},
        {"sun", sun_probe, sun_info, sun_read_rgb, sun_read_indexed, IMG_ERR_OPEN},
        {"sgi", sgi_probe, sgi_info, sgi_read_rgb, sgi_read_indexed, IMG_ERR_OPEN},
    };
    for (const std::string &path : {fifo, tmp.dir(), std::string("/dev/zero")}) {
        const char *p = path.c_str();
        SCOPED_TRACE(path);
        EXPECT_EQ(open_regular_file(p), nullptr);
        for (const auto &r : readers) {
            SCOPED_TRACE(r.name);
            EXPECT_EQ(r.probe(p, nullptr), r.unopened_probe);
            EXPECT_EQ(r.info(p, &n, &n, &n, &n), IMG_ERR_OPEN);
            // The wildcard size rules out a size mismatch as the reason for the refusal.
            EXPECT_EQ(r.rgb(p, IMG_ANY_SIZE, IMG_ANY_SIZE, plane, plane, plane), IMG_ERR_OPEN);
            EXPECT_EQ(r.indexed(p, IMG_ANY_SIZE, IMG_ANY_SIZE, plane, palette), IMG_ERR_OPEN);
        }
        EXPECT_EQ(img_format(p, &n), IMG_ERR_OPEN);
        EXPECT_EQ(img_read_indexed(p, 2, 4, plane, palette), IMG_ERR_OPEN);
    }
}

// Short and unrecognised files: which probe ends detection, and how.
TEST(ImgFormat, ShortAndUnknownFiles)
{
    img_bytes gif;
    // Only 20 bytes: 13 of header and screen descriptor, a two-entry map of 6 and the terminator.
    // That is below the 128 bytes the PCX probe wants, and that probe runs before the GIF one.
    gif.text("GIF89a").le16(1).le16(1).u8(0x80).u8(0).u8(0).fill(6, 0).u8(0x3b);
    img_bytes sun;
    // Eight 4-byte header words and one pixel, 33 bytes in all, so this valid file is also too
    // short to get past the PCX probe.
    sun.be32(0x59a66a95).be32(1).be32(1).be32(8).be32(1).be32(1).be32(0).be32(0).u8(7);
    struct row {
        const char *name;
        img_bytes file;
        int result;
        int code;
    };
    // The lengths sit on either side of the header sizes: 53 and 54 for BMP, 127 and 128 for PCX.
    // From 512 bytes on every probe has enough to read, so the answer changes from a read error to
    // an unknown format. The code column matters only in rows that expect IMG_OK.
    const row rows[] = {
        {"empty", img_bytes(), IMG_ERR_READ, 0},
        {"13 bytes", img_bytes().fill(13, 0), IMG_ERR_READ, 0},
        {"BM, 53 bytes", img_bytes().text("BM").size_to(53), IMG_ERR_READ, 0},
        {"BM, 54 bytes", img_bytes().text("BM").size_to(54), IMG_OK, IMG_BMP},
        {"BM wins whatever follows", img_bytes().text("BM").size_to(600), IMG_OK, IMG_BMP},
        {"compressed BMP", small_bmp(4, 2, 3), IMG_OK, IMG_BMP | IMG_COMPRESSED},
        {"127 bytes of zeros", img_bytes().fill(127, 0), IMG_ERR_READ, 0},
        {"small GIF stops at PCX", gif, IMG_ERR_READ, 0},
        {"small Sun raster stops at PCX", sun, IMG_ERR_READ, 0},
        {"PCX header, raw", img_bytes(pcx_header_only(0)), IMG_OK, IMG_PCX},
        {"PCX header, RLE", img_bytes(pcx_header_only(1)), IMG_OK, IMG_PCX | IMG_COMPRESSED},
        {"512 unknown bytes", img_bytes().fill(512, 0), IMG_ERR_FORMAT, 0},
        {"4096 unknown bytes", img_bytes().fill(4096, 0x55), IMG_ERR_FORMAT, 0},
    };
    img_temp_dir tmp;
    for (const row &r : rows) {
        std::string path = tmp.write("f", r.file);
        int code = -5;
        EXPECT_EQ(img_format(path.c_str(), &code), r.result) << r.name;
        if (r.result == IMG_OK) {
            EXPECT_EQ(code, r.code) << r.name;
        } else {
            EXPECT_EQ(code, -5) << r.name;
            int w = 0;
            // The info call has to detect the format first, so it reports the same error as
            // detection does.
            EXPECT_EQ(img_info(path.c_str(), &w, nullptr, nullptr, nullptr), r.result) << r.name;
        }
    }
}

// Relies on the SGI reader's probe (the last one): a file of 128 to 511
// bytes that no earlier probe takes is too short for its 512-byte header.
TEST(ImgFormat, DependsOnSgiProbe_MidSizedUnknownFile)
{
    img_temp_dir tmp;
    // 128 is the first length that satisfies the PCX probe and 511 the last that is short for SGI.
    for (size_t n : {128u, 300u, 511u}) {
        std::string path = tmp.write("f", img_bytes().fill(n, 0));
        int code = 0;
        EXPECT_EQ(img_format(path.c_str(), &code), IMG_ERR_READ) << n << " bytes";
    }
}

TEST(ImgDispatch, InfoAndSizedReads)
{
    img_temp_dir tmp;
    std::string path = tmp.write("a.bmp", small_bmp());
    int w = 0, h = 0, kind = -1, colours = 0;
    ASSERT_EQ(img_info(path.c_str(), &w, &h, &kind, &colours), IMG_OK);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(kind, IMG_KIND_INDEXED);
    EXPECT_EQ(colours, 2);
    EXPECT_EQ(img_info(path.c_str(), nullptr, nullptr, nullptr, nullptr), IMG_OK);

    uint8_t index[8];
    uint32_t palette[256];
    // Fill values that the file cannot produce, its pixels being only 0 and 1, make any stray
    // write visible.
    std::memset(index, 0xee, sizeof index);
    for (uint32_t &p : palette)
        p = 0xdeadbeef;
    // Wrong sizes, including a transposed one of the same area: refused
    // before anything is written.
    const int bad[][2] = {{2, 4}, {4, 1}, {8, 2}, {0, 0}, {-1, -1}, {IMG_ANY_SIZE, 2}};
    for (const auto &s : bad) {
        EXPECT_EQ(img_read_indexed(path.c_str(), s[0], s[1], index, palette), IMG_ERR_KIND)
            << s[0] << " x " << s[1];
        // One buffer can serve as all three planes because a refused read must not write; the loop
        // below then checks both kinds of read at once.
        EXPECT_EQ(img_read_rgb(path.c_str(), s[0], s[1], index, index, index), IMG_ERR_KIND);
    }
    for (uint8_t v : index)
        EXPECT_EQ(v, 0xee);
    EXPECT_EQ(palette[0], 0xdeadbeefu);

    ASSERT_EQ(img_read_indexed(path.c_str(), 4, 2, index, palette), IMG_OK);
    // Both rows hold 0 1 0 1, so the expected plane is the same for either row order.
    EXPECT_EQ(std::vector<uint8_t>(index, index + 8), (std::vector<uint8_t>{0, 1, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(palette[1], 0x00ffffffu);
    // Only the file's two entries are stored; the rest of the caller's palette keeps its old
    // contents.
    EXPECT_EQ(palette[2], 0xdeadbeefu);

    uint8_t r[8], g[8], b[8];
    ASSERT_EQ(img_read_rgb(path.c_str(), r, g, b), IMG_OK);
    EXPECT_EQ(r[0], 0);
    // The second pixel has index 1, the white entry, while the first has index 0 and is black.
    EXPECT_EQ(g[1], 255);
}

}  // namespace
