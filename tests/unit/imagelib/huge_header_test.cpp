// Headers that claim enormous pictures (65535 x 65535, 2^31 - 1 and beyond)
// in every format: refused by result code, or reported as claimed by
// img_info, with no plane written and no huge heap request, in a child
// process whose address space is capped.
#include "alloc_watch.h"
#include "imagelib/imagelib.h"
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

typedef std::vector<uint8_t> bytes;

void le16(bytes &b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void le32(bytes &b, uint32_t v)
{
    le16(b, v & 0xffff);
    le16(b, v >> 16);
}
void be16(bytes &b, uint32_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void be32(bytes &b, uint32_t v)
{
    be16(b, v >> 16);
    be16(b, v & 0xffff);
}

// A few bytes of picture data after each header: far too few for the claim.
void some_data(bytes &b)
{
    for (int i = 0; i < 64; i++)
        b.push_back(uint8_t(i * 7));
}

// 8-bit BMP with a full palette; width and height as stored (signed).
bytes bmp(uint32_t width, uint32_t height)
{
    bytes b = {'B', 'M'};
    le32(b, 14 + 40 + 1024 + 64);
    le32(b, 0);
    le32(b, 14 + 40 + 1024);
    le32(b, 40);
    le32(b, width);
    le32(b, height);
    le16(b, 1);
    le16(b, 8);
    le32(b, 0);
    le32(b, 0);
    le32(b, 2835);
    le32(b, 2835);
    le32(b, 0);
    le32(b, 0);
    for (int i = 0; i < 1024; i++)
        b.push_back(uint8_t(i));
    some_data(b);
    return b;
}

// 8-bit run-length PCX with the palette at its end; the size is
// xmax - xmin + 1 by ymax - ymin + 1 (at most 65536 each way).
bytes pcx(uint16_t xmax, uint16_t ymax, uint16_t bytes_per_line)
{
    bytes b = {0x0A, 5, 1, 8};
    le16(b, 0);
    le16(b, 0);
    le16(b, xmax);
    le16(b, ymax);
    le16(b, 72);
    le16(b, 72);
    b.resize(b.size() + 48, 0);
    b.push_back(0);
    b.push_back(1);
    le16(b, bytes_per_line);
    le16(b, 1);
    b.resize(128, 0);
    some_data(b);
    b.push_back(0x0C);
    for (int i = 0; i < 768; i++)
        b.push_back(uint8_t(i));
    return b;
}

// Standard Sun raster, 8 bits with an RGB colour map.
bytes sun(uint32_t width, uint32_t height)
{
    bytes b;
    be32(b, 0x59a66a95);
    be32(b, width);
    be32(b, height);
    be32(b, 8);
    be32(b, 64);
    be32(b, 1);
    be32(b, 1);
    be32(b, 768);
    for (int i = 0; i < 768; i++)
        b.push_back(uint8_t(i));
    some_data(b);
    return b;
}

// Verbatim SGI, one byte a channel.
bytes sgi(uint16_t width, uint16_t height, uint16_t channels)
{
    bytes b;
    be16(b, 474);
    b.push_back(0);
    b.push_back(1);
    be16(b, channels == 1 ? 2 : 3);
    be16(b, width);
    be16(b, height);
    be16(b, channels);
    be32(b, 0);
    be32(b, 255);
    b.resize(512, 0);
    some_data(b);
    return b;
}

// Little-endian baseline TIFF, 8-bit greyscale, one uncompressed strip.
bytes tiff(uint32_t width, uint32_t height)
{
    bytes b = {'I', 'I'};
    le16(b, 42);
    le32(b, 8);
    struct entry {
        uint16_t tag, type;
        uint32_t value;
    };
    const uint32_t data_offset = 8 + 2 + 9 * 12 + 4;
    // clang-format off
    const entry entries[] = {
        {256, 4, width},      {257, 4, height},      {258, 3, 8},
        {259, 3, 1},          {262, 3, 1},           {273, 4, data_offset},
        {277, 3, 1},          {278, 4, height},      {279, 4, 64},
    };
    // clang-format on
    le16(b, 9);
    for (const entry &e : entries) {
        le16(b, e.tag);
        le16(b, e.type);
        le32(b, 1);
        if (e.type == 3) {
            le16(b, e.value);
            le16(b, 0);
        } else {
            le32(b, e.value);
        }
    }
    le32(b, 0);
    some_data(b);
    return b;
}

// GIF89a with a 256-colour global table and one image of the given size
// on a screen of the given size; the image's data ends at once.
bytes gif(uint16_t screen_w, uint16_t screen_h, uint16_t width, uint16_t height)
{
    bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    le16(b, screen_w);
    le16(b, screen_h);
    b.push_back(0xF7);
    b.push_back(0);
    b.push_back(0);
    for (int i = 0; i < 768; i++)
        b.push_back(uint8_t(i));
    b.push_back(',');
    le16(b, 0);
    le16(b, 0);
    le16(b, width);
    le16(b, height);
    b.push_back(0);
    b.push_back(8);
    b.push_back(3);
    b.push_back(0x00);
    b.push_back(0x01);
    b.push_back(0x02);
    b.push_back(0);
    b.push_back(';');
    return b;
}

struct huge_case {
    const char *name;
    long width, height;  // as the header claims them, as img_info would report them
    bytes file;
};

std::vector<huge_case> cases()
{
    const uint32_t big = 0x7fffffff;
    return {
        {"BMP 65535 x 65535", 65535, 65535, bmp(65535, 65535)},
        {"BMP 2^31-1 x 1", big, 1, bmp(big, 1)},
        {"BMP 1 x 2^31-1", 1, big, bmp(1, big)},
        {"BMP 2^31-1 x 2^31-1", big, big, bmp(big, big)},
        // Top-down rows: img_info reports the height as stored.
        {"BMP 65535 x -2^31 (top-down)", 65535, -2147483648L, bmp(65535, 0x80000000u)},
        {"BMP 65535 x -65535 (top-down)", 65535, -65535, bmp(65535, uint32_t(-65535))},
        {"BMP -2^31 x 1", -2147483648L, 1, bmp(0x80000000u, 1)},
        {"PCX 65535 x 65535", 65535, 65535, pcx(65534, 65534, 65535)},
        {"PCX 65536 x 65536", 65536, 65536, pcx(65535, 65535, 65534)},
        {"PCX 65536 x 1", 65536, 1, pcx(65535, 0, 65534)},
        {"Sun 65535 x 65535", 65535, 65535, sun(65535, 65535)},
        {"Sun 2^31-1 x 1", big, 1, sun(big, 1)},
        {"Sun 1 x 2^31-1", 1, big, sun(1, big)},
        {"Sun 2^31-1 x 2^31-1", big, big, sun(big, big)},
        {"Sun 2^32-1 x 1", 4294967295L, 1, sun(0xffffffffu, 1)},
        {"Sun 2^31 x 2^31", 2147483648L, 2147483648L, sun(0x80000000u, 0x80000000u)},
        {"SGI 65535 x 65535", 65535, 65535, sgi(65535, 65535, 1)},
        {"SGI 65535 x 65535 x 4", 65535, 65535, sgi(65535, 65535, 4)},
        {"SGI 65535 x 1 x 65535 channels", 65535, 1, sgi(65535, 1, 65535)},
        {"SGI 1 x 65535 RGB", 1, 65535, sgi(1, 65535, 3)},
        {"TIFF 65535 x 65535", 65535, 65535, tiff(65535, 65535)},
        {"TIFF 2^31-1 x 1", big, 1, tiff(big, 1)},
        {"TIFF 1 x 2^31-1", 1, big, tiff(1, big)},
        {"TIFF 2^31-1 x 2^31-1", big, big, tiff(big, big)},
        {"TIFF 2^32-1 x 2^32-1", 4294967295L, 4294967295L, tiff(0xffffffffu, 0xffffffffu)},
        {"GIF 65535 x 65535", 65535, 65535, gif(65535, 65535, 65535, 65535)},
        {"GIF 65535 x 65535 on a 1 x 1 screen", 65535, 65535, gif(1, 1, 65535, 65535)},
    };
}

// Largest heap request a header may cause: a few working rows, never a
// plane of the claimed size.
constexpr size_t LARGEST_REQUEST = 32u << 20;
// Planes no larger than this are real; larger claims get a guarded page.
constexpr long REAL_PLANE_LIMIT = 16l << 20;
constexpr uint8_t UNTOUCHED = 0x5A;

// A plane for a claimed size: real storage when it is small, else one page
// followed by an inaccessible one, so that any write past the page faults.
struct plane {
    uint8_t *data = nullptr;
    size_t size = 0;
    bool mapped = false;
    explicit plane(long width, long height)
    {
        if (width > 0 && height > 0 && width * height <= REAL_PLANE_LIMIT) {
            size = size_t(width * height);
            data = static_cast<uint8_t *>(std::malloc(size));
        } else {
            size = size_t(sysconf(_SC_PAGESIZE));
            void *p = mmap(nullptr, 2 * size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                           -1, 0);
            if (p == MAP_FAILED)
                std::abort();
            mprotect(static_cast<uint8_t *>(p) + size, size, PROT_NONE);
            data = static_cast<uint8_t *>(p);
            mapped = true;
        }
        std::memset(data, UNTOUCHED, size);
    }
    ~plane()
    {
        if (mapped)
            munmap(data, 2 * size);
        else
            std::free(data);
    }
    bool untouched() const
    {
        for (size_t i = 0; i < size; i++)
            if (data[i] != UNTOUCHED)
                return false;
        return true;
    }
};

bool palette_untouched(const uint32_t *palette)
{
    for (int i = 0; i < 256; i++)
        if (palette[i] != 0x5A5A5A5Au)
            return false;
    return true;
}

// Runs the reads of one file and returns what went wrong, "" if nothing.
// A reader that refuses must leave the planes as they were; one that
// accepts a truncated file of such a size is wrong too.
std::string check_reads(const huge_case &c, const std::string &path)
{
    std::string fault;
    auto watch = [&](const char *call, const std::function<int()> &read, bool may_succeed) {
        alloc_watch_reset();
        const int result = read();
        const size_t largest = alloc_watch_largest();
        if (largest > LARGEST_REQUEST)
            fault += std::string(call) + " asked for " + std::to_string(largest) + " bytes; ";
        if (result == IMG_OK && !may_succeed)
            fault += std::string(call) + " returned IMG_OK; ";
        return result;
    };

    int width = 0, height = 0, kind = -1, colours = -1;
    const int info = watch(
        "img_info", [&] {
            return img_info(path.c_str(), &width, &height, &kind, &colours);
        },
        true);
    if (info == IMG_OK && (width != c.width || height != c.height))
        fault += "img_info reported " + std::to_string(width) + " x " + std::to_string(height) + "; ";

    // The caller's own small planes: a size that is not the file's.
    {
        plane index(16, 16), red(16, 16), green(16, 16), blue(16, 16);
        uint32_t palette[256];
        std::memset(palette, 0x5A, sizeof palette);
        watch(
            "img_read_indexed at 16 x 16", [&] {
                return img_read_indexed(path.c_str(), 16, 16, index.data, palette);
            },
            false);
        watch(
            "img_read_rgb at 16 x 16", [&] {
                return img_read_rgb(path.c_str(), 16, 16, red.data, green.data, blue.data);
            },
            false);
        if (!index.untouched() || !palette_untouched(palette) || !red.untouched() ||
            !green.untouched() || !blue.untouched())
            fault += "a refused read at 16 x 16 wrote into the planes; ";
    }

    // The caller states the claimed size (or took it from img_info).
    const bool fits_int = c.width > 0 && c.height > 0 && c.width <= 0x7fffffff &&
                          c.height <= 0x7fffffff;
    if (fits_int) {
        plane index(c.width, c.height), red(c.width, c.height), green(c.width, c.height),
            blue(c.width, c.height);
        const bool guarded = index.mapped;
        uint32_t palette[256];
        std::memset(palette, 0x5A, sizeof palette);
        const int w = int(c.width), h = int(c.height);
        watch(
            "img_read_indexed at the claimed size", [&] {
                return img_read_indexed(path.c_str(), w, h, index.data, palette);
            },
            false);
        watch(
            "img_read_rgb at the claimed size", [&] {
                return img_read_rgb(path.c_str(), w, h, red.data, green.data, blue.data);
            },
            false);
        if (info == IMG_OK) {
            watch(
                "unsized img_read_indexed", [&] {
                    return img_read_indexed(path.c_str(), index.data, palette);
                },
                false);
            watch(
                "unsized img_read_rgb", [&] {
                    return img_read_rgb(path.c_str(), red.data, green.data, blue.data);
                },
                false);
        }
        if (guarded && (!index.untouched() || !red.untouched() || !green.untouched() ||
                        !blue.untouched()))
            fault += "a read of a claimed size beyond any plane wrote into the plane; ";
    }
    return fault;
}

// The reads of one case in a child whose address space is capped at what it
// has now plus 256 MB, so a huge request fails there instead of paging.
// Returns the child's findings, or how it died.
std::string in_capped_child(const huge_case &c, const std::string &path)
{
    int out[2];
    if (pipe(out) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child < 0)
        return "no fork";
    if (child == 0) {
        close(out[0]);
        long pages = 0;
        FILE *statm = std::fopen("/proc/self/statm", "r");
        if (!statm || std::fscanf(statm, "%ld", &pages) != 1)
            _exit(3);
        std::fclose(statm);
        const rlim_t cap = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (256u << 20);
        const rlimit limit = {cap, cap};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(4);
        const std::string fault = check_reads(c, path);
        if (write(out[1], fault.data(), fault.size()) != ssize_t(fault.size()))
            _exit(5);
        _exit(0);
    }
    close(out[1]);
    std::string fault;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        fault.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        fault += "the reads died of signal " + std::to_string(WTERMSIG(status));
    else if (WEXITSTATUS(status) != 0)
        fault += "the child could not run (" + std::to_string(WEXITSTATUS(status)) + ")";
    return fault;
}

TEST(huge_headers, are_refused_or_reported_without_a_huge_allocation)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's own heap and shadow memory defeat the address-space cap";
#endif
    char folder[] = "/tmp/imagelib_huge_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    for (const huge_case &c : cases()) {
        const std::string path = std::string(folder) + "/picture";
        FILE *f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(c.file.data(), 1, c.file.size(), f), c.file.size());
        ASSERT_EQ(std::fclose(f), 0);
        EXPECT_EQ(in_capped_child(c, path), "") << c.name;
        std::remove(path.c_str());
    }
    rmdir(folder);
}

// The watch itself: a request of the claimed size is seen.
TEST(huge_headers, the_allocation_watch_sees_a_large_request)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer owns the heap";
#endif
    alloc_watch_reset();
    void *volatile block = std::malloc(LARGEST_REQUEST + 1);
    std::free(block);
    EXPECT_EQ(alloc_watch_largest(), LARGEST_REQUEST + 1);
}

}  // namespace
