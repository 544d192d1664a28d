// The demo scene generator run as a program: its files read back through the
// image library, and the landscape keeps the promises the viewer relies on.
#include "imagelib/imagelib.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
// Side of both maps in cells; coordinates wrap modulo this value, so cell 512 is cell 0 again.
const int N = 512;

std::string generator() { return std::string(TEST_BINARY_DIR) + "/make_scene"; }

int run(const std::string &args)
{
    // TEST_EMULATOR is pasted in as a string literal before the quoted program path. The arguments
    // pass through the shell as they are, so callers put their own single quotes around folders.
    std::string command = TEST_EMULATOR "'" + generator() + "' " + args + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code. An end other than a normal exit
    // becomes -1, which matches none of the codes the tests expect (0, 1 and 2).
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string slurp(const fs::path &path)
{
    // Binary mode keeps the bytes exact for the seed comparison. A file that cannot be opened
    // reads as an empty string, with no error raised.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

fs::path make_temp_dir()
{
    std::string templ = (fs::temp_directory_path() / "make_scene_XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated copy.
    // If it fails the function returns an empty path.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    const char *made = mkdtemp(buf.data());
    return made ? fs::path(made) : fs::path();
}

// The map file names as voxel.dat gives them.
std::string config_value(const std::string &config, const std::string &name)
{
    std::smatch m;
    // The name is inserted as regex text, so it must hold no special characters. The group takes
    // what stands between the quotes of the first match; with no match the result is empty, which
    // the first test asserts against.
    std::regex re(name + "\\s*=\\s*\"([^\"]*)\"");
    return std::regex_search(config, m, re) ? m[1].str() : std::string();
}

struct scene {
    std::vector<uint8_t> height, colour;
    uint32_t palette[256];
    std::vector<uint8_t> red, green, blue;
    // Rows are stored one after another, N cells each. The double modulo also brings negative
    // coordinates into range: -1 % 512 is -1, plus 512 gives 511, while 512 gives 0. Neighbour
    // reads over an edge therefore land on the opposite side.
    int h(int x, int y) const { return height[size_t(((y % N) + N) % N) * N + size_t(((x % N) + N) % N)]; }
};

// Centre cell x, y and base level z, in the same units as the height map's bytes; the angle is in
// degrees and half is half the side of the square footprint.
struct placement {
    int x, y, z;
    double angle, half;
};
// Buildings are 10 x 10 cells; towers of scale 3 stand on feet 3 cells out.
// clang-format off
const placement PLACEMENTS[] = {
    {322, 205, 40, 66, 5}, {280, 100, 90, 0, 5}, {176, 260, 50, 0, 5}, {500, 500, 90, 0, 5},
    {330, 195, 30, 66, 3}, {265, 100, 40, 0, 3}, {200, 100, 50, 0, 3}, {176, 250, 30, 0, 3},
    {500, 490, 80, 0, 3},
};
// clang-format on

double wrapped(double d) { return d - N * std::floor(d / N + 0.5); }

// True when cell (i, j) (covering i..i+1, j..j+1) may touch the object's
// footprint: its centre within half + half a cell diagonal in the object's frame.
bool touches(const placement &p, int i, int j)
{
    double a = p.angle * M_PI / 180.0;
    // Measured from the cell's centre and by the shorter way round the map: for an object at 500,
    // cell 5 gives 5.5 - 500 = -494.5, which wraps to 17.5.
    double dx = wrapped(i + 0.5 - p.x), dy = wrapped(j + 0.5 - p.y);
    // Turns the offset by minus the object's angle, so the footprint becomes an upright square
    // that two plain comparisons can test.
    double lx = dx * std::cos(a) + dy * std::sin(a), ly = -dx * std::sin(a) + dy * std::cos(a);
    // 0.71 is half a cell's diagonal (0.7071) rounded up. With half 5 and no rotation, offsets
    // -5.5 to 5.5 pass, a block of 12 x 12 cells.
    return std::fabs(lx) <= p.half + 0.71 && std::fabs(ly) <= p.half + 0.71;
}

double luminance(uint32_t word)
{
    // Palette words carry red in bits 16-23, green in 8-15 and blue in 0-7. The weights add up to
    // 1, so the result stays within 0..255.
    return 0.299 * ((word >> 16) & 255) + 0.587 * ((word >> 8) & 255) + 0.114 * (word & 255);
}

// The generator runs once with seed 1 for the whole suite, and the tests share the loaded result
// through static members. Tests should leave these unchanged, since later ones read the same data.
class MakeScene : public ::testing::Test {
protected:
    static fs::path dir;
    static std::string config;
    static scene s;
    static std::string height_file, colour_file;

    static void SetUpTestSuite()
    {
        dir = make_temp_dir();
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(run("'" + dir.string() + "' 1"), 0);
        // The configuration has to be read first, because the two map file names come from it.
        config = slurp(dir / "voxel.dat");
        height_file = (dir / config_value(config, "TERRENO_ALT")).string();
        colour_file = (dir / config_value(config, "TERRENO_COR")).string();
        // The reads below fill memory supplied here, so each plane is given its full size
        // beforehand.
        s.height.assign(size_t(N) * N, 0);
        s.colour.assign(size_t(N) * N, 0);
        s.red.assign(256 * 256, 0);
        s.green.assign(256 * 256, 0);
        s.blue.assign(256 * 256, 0);
        // The height map's indices are the heights themselves, so its palette is dropped; only the
        // colour map's palette is kept.
        uint32_t ignored[256];
        img_read_indexed(height_file.c_str(), N, N, s.height.data(), ignored);
        img_read_indexed(colour_file.c_str(), N, N, s.colour.data(), s.palette);
        img_read_rgb((dir / "Edificio.PCX").c_str(), 256, 256, s.red.data(), s.green.data(), s.blue.data());
    }
    static void TearDownTestSuite()
    {
        std::error_code ec;
        if (!dir.empty())
            fs::remove_all(dir, ec);
    }
};
fs::path MakeScene::dir;
std::string MakeScene::config;
scene MakeScene::s;
std::string MakeScene::height_file, MakeScene::colour_file;

TEST_F(MakeScene, ConfigNamesMapsThatTheLibraryReadsAtTheirSizes)
{
    EXPECT_NE(config.find("ESCALA = 0.152243"), std::string::npos) << config;
    ASSERT_FALSE(config_value(config, "TERRENO_ALT").empty()) << config;
    ASSERT_FALSE(config_value(config, "TERRENO_COR").empty()) << config;

    struct {
        std::string path;
        int size, kind, colours;
    } files[] = {
        {height_file, N, IMG_KIND_INDEXED, 256},
        {colour_file, N, IMG_KIND_INDEXED, 256},
        {(dir / "Edificio.PCX").string(), 256, IMG_KIND_TRUECOLOR, 0},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.path);
        // Starting values that no expected result equals, so an output left unwritten shows up as
        // a failure.
        int format = -1, w = 0, h = 0, kind = -1, colours = -1;
        EXPECT_EQ(img_format(f.path.c_str(), &format), IMG_OK);
        // Only the low byte is compared with the file type; higher bits of the format are left
        // out.
        EXPECT_EQ(format & 0xFF, IMG_PCX);
        ASSERT_EQ(img_info(f.path.c_str(), &w, &h, &kind, &colours), IMG_OK);
        EXPECT_EQ(w, f.size);
        EXPECT_EQ(h, f.size);
        EXPECT_EQ(kind, f.kind);
        EXPECT_EQ(colours, f.colours);
    }
    // Separate buffers, so these repeated reads do not overwrite the planes shared by the other
    // tests.
    std::vector<uint8_t> plane(size_t(N) * N), r(256 * 256), g(256 * 256), b(256 * 256);
    uint32_t palette[256];
    EXPECT_EQ(img_read_indexed(height_file.c_str(), N, N, plane.data(), palette), IMG_OK);
    EXPECT_EQ(img_read_indexed(colour_file.c_str(), N, N, plane.data(), palette), IMG_OK);
    EXPECT_EQ(img_read_rgb((dir / "Edificio.PCX").c_str(), 256, 256, r.data(), g.data(), b.data()), IMG_OK);
    // The fixed-point viewer reads the texture and maps only at these sizes.
    EXPECT_EQ(img_read_indexed(colour_file.c_str(), 511, N, plane.data(), palette), IMG_ERR_KIND);
}

TEST_F(MakeScene, SameSeedSameBytesOtherSeedOtherLand)
{
    fs::path again = make_temp_dir(), other = make_temp_dir();
    ASSERT_EQ(run("'" + again.string() + "' 1"), 0);
    ASSERT_EQ(run("'" + other.string() + "' 2"), 0);
    int files = 0;
    for (const auto &entry : fs::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().string());
        std::string name = entry.path().filename().string();
        std::string bytes = slurp(entry.path());
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(bytes, slurp(again / name));
        files++;
    }
    // voxel.dat, the two maps and the facade. The count also keeps the loop above from passing on
    // an empty folder.
    EXPECT_EQ(files, 4);
    EXPECT_NE(slurp(height_file), slurp(other / fs::path(height_file).filename()));
    std::error_code ec;
    fs::remove_all(again, ec);
    fs::remove_all(other, ec);
}

TEST_F(MakeScene, TerrainRepeatsWithoutSeams)
{
    // Across the wrap the steps must look like any other neighbour step.
    double inner = 0, seam = 0;
    int inner_max = 0, seam_max = 0;
    for (int a = 0; a < N; a++) {
        for (int b = 0; b + 1 < N; b++) {
            // d1 is the step along x in row a, d2 the step along y in column a, so one pass covers
            // both directions.
            int d1 = std::abs(s.h(b + 1, a) - s.h(b, a)), d2 = std::abs(s.h(a, b + 1) - s.h(a, b));
            inner += d1 + d2;
            inner_max = std::max({inner_max, d1, d2});
        }
        int d1 = std::abs(s.h(0, a) - s.h(N - 1, a)), d2 = std::abs(s.h(a, 0) - s.h(a, N - 1));
        seam += d1 + d2;
        seam_max = std::max({seam_max, d1, d2});
    }
    // There are N lines of N - 1 steps in two directions, 523264 in all; the seam has just 2 * N =
    // 1024. Means make the two comparable.
    inner /= 2.0 * N * (N - 1);
    seam /= 2.0 * N;
    // The 0.5 leaves room on very smooth land, where twice a tiny mean would be too strict. A mean
    // of 1.5 allows a seam mean below 3.5.
    EXPECT_LT(seam, 2.0 * inner + 0.5) << "mean step " << inner;
    EXPECT_LE(seam_max, inner_max);
}

TEST_F(MakeScene, FirstFlightStaysBelowTheEyeWithMountainsBeside)
{
    int strip_max = 0, beside_max = 0;
    for (int y = 0; y < N; y++)
        for (int x = 0; x < N; x++) {
            // Distance from the line x = 250, cut to a whole number. Below 25 means columns 225 to
            // 274; above 60 means up to 188 or from 311 on. The columns between belong to neither
            // group.
            int dx = std::abs(int(wrapped(x + 0.5 - 250.0)));
            if (dx < 25)
                strip_max = std::max(strip_max, s.h(x, y));
            else if (dx > 60)
                beside_max = std::max(beside_max, s.h(x, y));
        }
    EXPECT_LT(strip_max, 120);
    EXPECT_GE(beside_max, 200);
}

TEST_F(MakeScene, EveryPlacementStandsOnLevelGroundAtItsBase)
{
    for (const placement &p : PLACEMENTS) {
        SCOPED_TRACE(testing::Message() << "placement at " << p.x << ", " << p.y);
        int cells = 0, wrong = 0;
        // Twelve cells each way hold even a rotated footprint, whose corners reach about 8 cells.
        // Around 500 the scan runs up to 512, which h() wraps to 0.
        for (int j = p.y - 12; j <= p.y + 12; j++)
            for (int i = p.x - 12; i <= p.x + 12; i++)
                if (touches(p, i, j)) {
                    cells++;
                    wrong += s.h(i, j) != p.z;
                }
        // Guards against a check that passes because it looked at nothing: half 5 needs more than
        // 100 cells, half 3 more than 36.
        EXPECT_GT(cells, int(4 * p.half * p.half));
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(MakeScene, PadsBlendIntoTheLandWithoutCliffs)
{
    // Steps above this only where two pads of different bases meet.
    auto near_pair = [](int i, int j) {
        for (const placement &a : PLACEMENTS)
            for (const placement &b : PLACEMENTS) {
                // Compares addresses to skip an object paired with itself. The pair at (322, 205)
                // and (330, 195) is 12.8 apart and counts, its bases being 40 and 30.
                if (&a == &b || std::hypot(a.x - b.x, a.y - b.y) > 30)
                    continue;
                if (std::hypot(wrapped(i - a.x), wrapped(j - a.y)) < 16 &&
                    std::hypot(wrapped(i - b.x), wrapped(j - b.y)) < 16)
                    return true;
            }
        return false;
    };
    int cliffs = 0;
    for (int y = 0; y < N; y++)
        for (int x = 0; x < N; x++) {
            // Looking only toward +x and +y still visits each neighbouring pair once, the wrapped
            // edges included.
            int step = std::max(std::abs(s.h(x + 1, y) - s.h(x, y)), std::abs(s.h(x, y + 1) - s.h(x, y)));
            if (step > 25 && !near_pair(x, y))
                cliffs++;
        }
    EXPECT_EQ(cliffs, 0);
}

TEST_F(MakeScene, LowestLevelIsFlatBlueWater)
{
    int lowest = 255;
    for (uint8_t v : s.height)
        lowest = std::min(lowest, int(v));
    int water = 0, blue = 0;
    for (size_t c = 0; c < s.height.size(); c++)
        if (s.height[c] == lowest) {
            water++;
            uint32_t w = s.palette[s.colour[c]];
            blue += (w & 255) > ((w >> 16) & 255) && (w & 255) > ((w >> 8) & 255);
        }
    EXPECT_LE(lowest, 20);
    EXPECT_GT(water, 2000) << "a lake or a river";
    // Integer arithmetic: 2001 water cells require more than 1900 blue ones, leaving some room for
    // other colours.
    EXPECT_GT(blue, water * 95 / 100);
}

TEST_F(MakeScene, ColourShowsReliefAndHeight)
{
    // The sun stands to the west (-x): slopes rising toward +x face it.
    double lit = 0, shaded = 0;
    int n_lit = 0, n_shaded = 0;
    double low = 0, high = 0;
    int n_low = 0, n_high = 0;
    for (int y = 0; y < N; y++)
        for (int x = 0; x < N; x++) {
            // Differences across two cells, so a gx of 8 means a rise of about 4 per cell.
            int gx = s.h(x + 1, y) - s.h(x - 1, y), gy = s.h(x, y + 1) - s.h(x, y - 1);
            double l = luminance(s.palette[s.colour[size_t(y) * N + x]]);
            // Nearly level along y, so that the brightness compared comes from the slope along x.
            if (std::abs(gy) <= 2 && gx >= 8) {
                lit += l;
                n_lit++;
            }
            if (std::abs(gy) <= 2 && gx <= -8) {
                shaded += l;
                n_shaded++;
            }
            // Gentle slopes only, here and for the low ground, so that shading does not pass for a
            // colour that depends on height.
            if (s.h(x, y) > 215 && std::abs(gx) + std::abs(gy) <= 8) {
                high += l;
                n_high++;
            }
            if (s.h(x, y) > 40 && s.h(x, y) < 80 && std::abs(gx) + std::abs(gy) <= 4) {
                low += l;
                n_low++;
            }
        }
    // Asserted before the means are taken: an empty group would divide by zero, and a tiny one
    // would prove little.
    ASSERT_GT(n_lit, 100);
    ASSERT_GT(n_shaded, 100);
    EXPECT_GT(lit / n_lit, shaded / n_shaded + 30);
    ASSERT_GT(n_high, 20);
    ASSERT_GT(n_low, 1000);
    EXPECT_GT(high / n_high, low / n_low + 60) << "snow on the peaks";
}

TEST_F(MakeScene, FacadeStandsUprightWithTheEntranceAtTheFoot)
{
    // The doors are lit from inside (warm); the same place mirrored to the
    // top of the picture is wall and windows.
    auto warmth = [&](int row0, int row1) {
        double sum = 0;
        int n = 0;
        // The end row is excluded. Columns 104 to 151 are the middle 48 of 256.
        for (int r = row0; r < row1; r++)
            for (int c = 104; c < 152; c++) {
                size_t at = size_t(r) * 256 + size_t(c);
                sum += int(s.red[at]) - int(s.blue[at]);
                n++;
            }
        return sum / n;
    };
    // Row 0 is the foot of the facade, so the entrance lies in the low rows. The mirrored band
    // below is rows 220 to 245.
    EXPECT_GT(warmth(10, 36), 25.0);
    EXPECT_LT(warmth(256 - 36, 256 - 10), 25.0);
    // Rows of windows: the column through a bay's panes changes between
    // glass and wall once per floor at least eight times above the ground floor.
    int changes = 0;
    bool prev_glass = false;
    for (int r = 60; r < 240; r++) {
        size_t at = size_t(r) * 256 + 12;
        // Glass is either clearly bluer than red, or lit and much redder than blue; anything
        // between counts as wall.
        bool glass = s.blue[at] > s.red[at] + 20 || s.red[at] > s.blue[at] + 60;
        // Counts only the step from wall into glass, so a window many rows tall adds one.
        changes += glass && !prev_glass;
        prev_glass = glass;
    }
    EXPECT_GE(changes, 8);
}

TEST(MakeSceneUsage, RefusesBadArgumentsAndUnwritableFolders)
{
    fs::path dir = make_temp_dir();
    ASSERT_FALSE(dir.empty());
    // The temporary stream closes at the end of this statement. A plain file now stands where the
    // last case needs a parent folder, so creating the scene folder must fail.
    std::ofstream(dir / "file") << "x";
    // Usage errors end with 2, a folder that cannot be made with 1.
    const struct {
        std::string args;
        int status;
    } cases[] = {
        {"", 2},
        {"'" + dir.string() + "/a' 12x", 2},
        {"'" + dir.string() + "/a' -3", 2},
        {"'" + dir.string() + "/a' 1 2", 2},
        {"--seed 3", 2},
        {"'" + (dir / "file").string() + "/scene' 1", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(run(c.args), c.status);
    }
    // Rejected arguments must also leave no configuration behind in the folder they named.
    EXPECT_FALSE(fs::exists(dir / "a" / "voxel.dat"));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
