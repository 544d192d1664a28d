// GIF adapter: the main kinds through both reads, row order, colour maps,
// extensions, placement, sizes, damaged files and detection.
#include "gif_writer.h"
#include "imagelib/img_internal.h"
#include "test_files.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

const uint32_t SENTINEL = 0xDEADBEEF;

struct gif_case {
    const char *name;
    gif_fixture fixture;
};

gif_fixture make(int w, int h, int global, bool interlace = false)
{
    gif_fixture f;
    f.width = w;
    f.height = h;
    f.global_colours = global;
    f.interlace = interlace;
    return f;
}

gif_fixture with_local(gif_fixture f, int local)
{
    f.local_colours = local;
    return f;
}

gif_fixture with_extensions(gif_fixture f, int frames = 1)
{
    f.extensions = true;
    f.frames = frames;
    return f;
}

gif_fixture placed(gif_fixture f, int sw, int sh, int left, int top)
{
    f.screen_width = sw;
    f.screen_height = sh;
    f.left = left;
    f.top = top;
    return f;
}

// Every case reads as its first image's pixels coloured by the global map;
// the heights around 8 put the interlace passes' ends in every place.
const gif_case CASES[] = {
    {"plain", make(17, 11, 256)},
    {"interlaced", make(17, 11, 256, true)},
    {"interlaced_heights_1", make(5, 1, 16, true)},
    {"interlaced_heights_2", make(5, 2, 16, true)},
    {"interlaced_heights_3", make(5, 3, 16, true)},
    {"interlaced_heights_5", make(5, 5, 16, true)},
    {"interlaced_heights_8", make(5, 8, 16, true)},
    {"interlaced_heights_9", make(5, 9, 16, true)},
    {"interlaced_heights_12", make(3, 12, 16, true)},
    {"two_colours", make(9, 4, 2)},
    {"sixteen_colours", make(9, 4, 16)},
    {"local_map_ignored", with_local(make(8, 6, 256), 128)},
    {"extensions_first", with_extensions(make(8, 6, 64))},
    {"animated_first_frame", with_extensions(make(8, 6, 32, true), 3)},
    {"smaller_than_screen", placed(make(7, 5, 256), 40, 30, 11, 9)},
    {"placed_off_screen", placed(make(7, 5, 256), 4, 4, 300, 200)},
};

class gif_kinds : public ::testing::TestWithParam<gif_case> {};

TEST_P(gif_kinds, info_and_both_reads)
{
    const gif_fixture &f = GetParam().fixture;
    std::string path = temp_path(std::string(GetParam().name) + ".gif");
    ASSERT_TRUE(write_gif(path, f));
    size_t bytes = size_t(f.width) * size_t(f.height);

    int width = -1, height = -1, kind = -1, colours = -1;
    ASSERT_EQ(gif_info(path.c_str(), &width, &height, &kind, &colours), IMG_OK);
    EXPECT_EQ(width, f.width);
    EXPECT_EQ(height, f.height);
    EXPECT_EQ(kind, IMG_KIND_INDEXED);
    EXPECT_EQ(colours, 256);  // whatever the map's size

    std::vector<uint8_t> index(bytes, 0xAB);
    std::vector<uint32_t> palette(256, SENTINEL);
    ASSERT_EQ(gif_read_indexed(path.c_str(), f.width, f.height, index.data(), palette.data()), IMG_OK);
    rgb_planes rgb(bytes, 0xAB);
    ASSERT_EQ(gif_read_rgb(path.c_str(), f.width, f.height, rgb.red.data(), rgb.green.data(), rgb.blue.data()),
              IMG_OK);
    for (int y = 0; y < f.height; y++)
        for (int x = 0; x < f.width; x++) {
            size_t at = size_t(f.height - 1 - y) * size_t(f.width) + size_t(x);  // bottom-up planes
            int i = gif_fixture_index(f, x, y);
            ASSERT_EQ(index[at], i) << "x " << x << " y " << y;
            ASSERT_EQ(rgb.red[at], gif_global_colour(i, 0)) << "x " << x << " y " << y;
            ASSERT_EQ(rgb.green[at], gif_global_colour(i, 1)) << "x " << x << " y " << y;
            ASSERT_EQ(rgb.blue[at], gif_global_colour(i, 2)) << "x " << x << " y " << y;
        }
    for (int i = 0; i < 256; i++) {
        uint32_t want = i < f.global_colours
                            ? img_pack_color(gif_global_colour(i, 0), gif_global_colour(i, 1), gif_global_colour(i, 2), 0)
                            : SENTINEL;
        ASSERT_EQ(palette[size_t(i)], want) << "entry " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(kinds, gif_kinds, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<gif_case> &info) { return std::string(info.param.name); });

// The interlaced file and the plain one hold the same picture, so they must
// give the same planes whatever order the lines came in.
TEST(gif_interlace, same_planes_as_plain)
{
    gif_fixture plain = make(6, 13, 256), interlaced = make(6, 13, 256, true);
    std::string a = temp_path("same_plain.gif"), b = temp_path("same_interlaced.gif");
    ASSERT_TRUE(write_gif(a, plain));
    ASSERT_TRUE(write_gif(b, interlaced));
    ASSERT_NE(file_bytes(a), file_bytes(b));
    std::vector<uint8_t> ia(78), ib(78);
    std::vector<uint32_t> palette(256);
    ASSERT_EQ(gif_read_indexed(a.c_str(), 6, 13, ia.data(), palette.data()), IMG_OK);
    ASSERT_EQ(gif_read_indexed(b.c_str(), 6, 13, ib.data(), palette.data()), IMG_OK);
    EXPECT_EQ(ia, ib);
    rgb_planes ra(78, 0), rb(78, 1);
    ASSERT_EQ(gif_read_rgb(a.c_str(), 6, 13, ra.red.data(), ra.green.data(), ra.blue.data()), IMG_OK);
    ASSERT_EQ(gif_read_rgb(b.c_str(), 6, 13, rb.red.data(), rb.green.data(), rb.blue.data()), IMG_OK);
    EXPECT_EQ(ra.red, rb.red);
    EXPECT_EQ(ra.blue, rb.blue);
}

// Indices past a 4-entry global map (the encoder used a 256-entry local map)
// stay as they are in the index plane and come out black in colour.
TEST(gif_colour_map, indices_beyond_the_global_map)
{
    gif_fixture f = with_local(make(16, 16, 4), 256);
    std::string path = temp_path("beyond.gif");
    ASSERT_TRUE(write_gif(path, f));
    std::vector<uint8_t> index(256);
    std::vector<uint32_t> palette(256, SENTINEL);
    ASSERT_EQ(gif_read_indexed(path.c_str(), 16, 16, index.data(), palette.data()), IMG_OK);
    rgb_planes rgb(256, 0xAB);
    ASSERT_EQ(gif_read_rgb(path.c_str(), 16, 16, rgb.red.data(), rgb.green.data(), rgb.blue.data()), IMG_OK);
    int beyond = 0;
    for (size_t at = 0; at < 256; at++) {
        int i = gif_fixture_index(f, int(at % 16), 15 - int(at / 16));
        ASSERT_EQ(index[at], i);
        uint8_t r = i < 4 ? gif_global_colour(i, 0) : 0, b = i < 4 ? gif_global_colour(i, 2) : 0;
        ASSERT_EQ(rgb.red[at], r) << at;
        ASSERT_EQ(rgb.blue[at], b) << at;
        beyond += i >= 4;
    }
    EXPECT_GT(beyond, 100);
    EXPECT_NE(palette[3], SENTINEL);
    EXPECT_EQ(palette[4], SENTINEL);
}

// Without a global map the first image's local map gives the colours; with
// no map at all there are none to give.
TEST(gif_colour_map, local_map_stands_in_for_a_missing_global_one)
{
    gif_fixture f = with_local(make(8, 5, 0), 16);
    std::string path = temp_path("local_only.gif");
    ASSERT_TRUE(write_gif(path, f));
    std::vector<uint8_t> index(40);
    std::vector<uint32_t> palette(256, SENTINEL);
    ASSERT_EQ(gif_read_indexed(path.c_str(), 8, 5, index.data(), palette.data()), IMG_OK);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(palette[size_t(i)], img_pack_color(gif_local_colour(i, 0), gif_local_colour(i, 1),
                                                     gif_local_colour(i, 2), 0));
    EXPECT_EQ(palette[16], SENTINEL);
    rgb_planes rgb(40, 0);
    ASSERT_EQ(gif_read_rgb(path.c_str(), 8, 5, rgb.red.data(), rgb.green.data(), rgb.blue.data()), IMG_OK);
    int i = gif_fixture_index(f, 0, 4);  // bottom-left pixel
    EXPECT_EQ(rgb.red[0], gif_local_colour(i, 0));

    // Drop the local map: header 13 bytes, descriptor 10, then 16 x 3 map bytes.
    std::vector<uint8_t> bytes = file_bytes(path);
    ASSERT_EQ(bytes[13], ',');
    ASSERT_EQ(bytes[22] & 0x87, 0x83);
    bytes[22] &= 0x7f;
    bytes.erase(bytes.begin() + 23, bytes.begin() + 23 + 48);
    std::string bare = temp_path("no_map.gif");
    write_bytes(bare, bytes);
    EXPECT_EQ(gif_info(bare.c_str(), nullptr, nullptr, nullptr, nullptr), IMG_OK);
    EXPECT_EQ(gif_read_indexed(bare.c_str(), 8, 5, index.data(), palette.data()), IMG_ERR_KIND);
    EXPECT_EQ(gif_read_rgb(bare.c_str(), 8, 5, rgb.red.data(), rgb.green.data(), rgb.blue.data()), IMG_ERR_KIND);
}

// A stated size other than the image's is refused before the palette or a
// plane is touched; so is a descriptor beyond the library's plane limit.
TEST(gif_size, other_size_and_oversize_are_refused_untouched)
{
    gif_fixture f = placed(make(7, 5, 256), 40, 30, 1, 1);
    std::string path = temp_path("sized.gif");
    ASSERT_TRUE(write_gif(path, f));
    std::vector<uint8_t> index(40 * 30, 0xAB);
    std::vector<uint32_t> palette(256, SENTINEL);
    rgb_planes rgb(40 * 30, 0xAB);
    for (auto size : {std::pair<int, int>{40, 30}, {5, 7}, {7, 4}, {0, 0}}) {
        EXPECT_EQ(gif_read_indexed(path.c_str(), size.first, size.second, index.data(), palette.data()), IMG_ERR_KIND);
        EXPECT_EQ(gif_read_rgb(path.c_str(), size.first, size.second, rgb.red.data(), rgb.green.data(),
                               rgb.blue.data()),
                  IMG_ERR_KIND);
    }
    EXPECT_EQ(index, std::vector<uint8_t>(40 * 30, 0xAB));
    EXPECT_EQ(rgb.red, std::vector<uint8_t>(40 * 30, 0xAB));
    EXPECT_EQ(palette, std::vector<uint32_t>(256, SENTINEL));

    // 65535 x 65535 in the descriptor (width and height at bytes 5 to 8 of it).
    std::vector<uint8_t> bytes = file_bytes(path);
    size_t desc = 13 + 768;
    ASSERT_EQ(bytes[desc], ',');
    for (size_t i = desc + 5; i < desc + 9; i++)
        bytes[i] = 0xff;
    std::string big = temp_path("oversize.gif");
    write_bytes(big, bytes);
    int kind = -1, colours = -1;
    EXPECT_EQ(gif_info(big.c_str(), nullptr, nullptr, &kind, &colours), IMG_ERR_KIND);
    EXPECT_EQ(kind, IMG_KIND_INDEXED);
    EXPECT_EQ(colours, 256);
    EXPECT_EQ(gif_read_indexed(big.c_str(), IMG_ANY_SIZE, IMG_ANY_SIZE, index.data(), palette.data()), IMG_ERR_KIND);
    EXPECT_EQ(palette[0], SENTINEL);

    // 0 x 5: an empty image reads as nothing and writes no plane byte.
    bytes[desc + 5] = bytes[desc + 6] = 0;
    bytes[desc + 7] = 5;
    bytes[desc + 8] = 0;
    std::string empty = temp_path("empty.gif");
    write_bytes(empty, bytes);
    int width = -1;
    EXPECT_EQ(gif_info(empty.c_str(), &width, nullptr, nullptr, nullptr), IMG_OK);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(gif_read_rgb(empty.c_str(), 0, 5, rgb.red.data(), rgb.green.data(), rgb.blue.data()), IMG_OK);
    EXPECT_EQ(rgb.red, std::vector<uint8_t>(40 * 30, 0xAB));
}

// Cut short anywhere before its last data block, a file fails with a read
// error from every entry that needs that part; nothing crashes.
TEST(gif_damage, every_truncation_fails_cleanly)
{
    gif_fixture f = with_extensions(make(12, 10, 16, true));
    std::string path = temp_path("whole.gif");
    ASSERT_TRUE(write_gif(path, f));
    std::vector<uint8_t> whole = file_bytes(path);
    size_t header_end = 13 + 48;  // screen descriptor and global map
    size_t comma = header_end;    // the image descriptor, after the extensions
    while (comma < whole.size() && whole[comma] != ',')
        comma++;
    size_t image_start = comma + 11;  // descriptor and LZW code size
    std::vector<uint8_t> index(120);
    rgb_planes rgb(120, 0);
    int fds = open_fd_count();
    for (size_t cut = 0; cut + 1 < whole.size(); cut++) {  // the last byte is the trailer
        std::string part = truncated_copy(path, cut, "cut.gif");
        int probe = gif_probe(part.c_str(), nullptr);
        EXPECT_EQ(probe, cut < header_end ? IMG_ERR_READ : IMG_PROBE_MATCH) << "cut " << cut;
        int kind = -1;
        int info = gif_info(part.c_str(), nullptr, nullptr, &kind, nullptr);
        EXPECT_EQ(kind, IMG_KIND_INDEXED);
        EXPECT_EQ(info, cut < image_start ? IMG_ERR_READ : IMG_OK) << "cut " << cut;
        std::vector<uint32_t> palette(256, SENTINEL);
        EXPECT_EQ(gif_read_indexed(part.c_str(), 12, 10, index.data(), palette.data()), IMG_ERR_READ) << "cut " << cut;
        EXPECT_EQ(gif_read_rgb(part.c_str(), 12, 10, rgb.red.data(), rgb.green.data(), rgb.blue.data()), IMG_ERR_READ)
            << "cut " << cut;
    }
    EXPECT_EQ(open_fd_count(), fds);
    // Only the trailer missing: every line is there, so the reads succeed.
    std::string part = truncated_copy(path, whole.size() - 1, "no_trailer.gif");
    std::vector<uint32_t> palette(256);
    EXPECT_EQ(gif_read_indexed(part.c_str(), 12, 10, index.data(), palette.data()), IMG_OK);
}

TEST(gif_damage, open_failures_and_a_file_without_image)
{
    std::string none = temp_path("no_such_file.gif");
    std::vector<uint8_t> index(4);
    std::vector<uint32_t> palette(256);
    EXPECT_EQ(gif_probe(none.c_str(), nullptr), IMG_ERR_OPEN);
    EXPECT_EQ(gif_info(none.c_str(), nullptr, nullptr, nullptr, nullptr), IMG_ERR_OPEN);
    EXPECT_EQ(gif_read_indexed(none.c_str(), 2, 2, index.data(), palette.data()), IMG_ERR_OPEN);

    std::string other = temp_path("other.gif");
    write_bytes(other, std::vector<uint8_t>(200, 'B'));
    int compressed = -1;
    EXPECT_EQ(gif_probe(other.c_str(), &compressed), 0);
    EXPECT_EQ(compressed, -1);
    EXPECT_EQ(gif_info(other.c_str(), nullptr, nullptr, nullptr, nullptr), IMG_ERR_FORMAT);
    EXPECT_EQ(gif_read_indexed(other.c_str(), 2, 2, index.data(), palette.data()), IMG_ERR_FORMAT);

    // A screen descriptor and a 2-entry map, then only the terminator.
    std::vector<uint8_t> empty = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0, 1, 2, 3, 4, 5, 6, ';'};
    std::string no_image = temp_path("no_image.gif");
    write_bytes(no_image, empty);
    EXPECT_EQ(gif_probe(no_image.c_str(), &compressed), IMG_PROBE_MATCH);
    EXPECT_EQ(compressed, 1);
    int kind = -1, colours = -1;
    EXPECT_EQ(gif_info(no_image.c_str(), nullptr, nullptr, &kind, &colours), IMG_ERR_READ);
    EXPECT_EQ(kind, IMG_KIND_INDEXED);
    EXPECT_EQ(colours, 256);
    EXPECT_EQ(gif_read_indexed(no_image.c_str(), 2, 2, index.data(), palette.data()), IMG_ERR_READ);
    rgb_planes rgb(4, 0);
    EXPECT_EQ(gif_read_rgb(no_image.c_str(), 2, 2, rgb.red.data(), rgb.green.data(), rgb.blue.data()), IMG_ERR_READ);
    // An unknown record where an image should begin.
    empty.back() = '?';
    write_bytes(no_image, empty);
    EXPECT_EQ(gif_read_indexed(no_image.c_str(), 2, 2, index.data(), palette.data()), IMG_ERR_READ);
}

// Every GIF file is reported compressed; one that ends inside its global
// colour map ends detection with a read error.
TEST(gif_detection, always_compressed_and_cut_colour_map_is_a_read_error)
{
    gif_fixture f = make(20, 20, 256);
    std::string path = temp_path("detect.gif");
    ASSERT_TRUE(write_gif(path, f));
    int code = -1;
    ASSERT_EQ(img_format(path.c_str(), &code), IMG_OK);
    EXPECT_EQ(code, IMG_GIF | IMG_COMPRESSED);
    std::string cut = truncated_copy(path, 13 + 300, "cut_map.gif");  // past the PCX probe's 128 bytes
    EXPECT_EQ(gif_probe(cut.c_str(), nullptr), IMG_ERR_READ);
    EXPECT_EQ(img_format(cut.c_str(), &code), IMG_ERR_READ);
}

}  // namespace
