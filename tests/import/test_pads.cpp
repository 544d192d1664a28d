// Pads: the ground under each of the nine objects is level, at a height
// its own ground has, where the map's wrap puts the object's fixed position;
// it blends into the land over a short ring that keeps the land's colours,
// and the rest of the map is the terrain as measured (--no-pads).
#include "import_fixture.h"
#include "import/pads.h"
#include "scene/pads.h"

using namespace import_test;

namespace {

class Pads : public ImportTest {};

int wrap(int v, int n) { return ((v % n) + n) % n; }

// Signed distance of cell (x, y) of a width x height map from placement p's pad.
float pad_distance(const scene_placement &p, int x, int y, int width, int height)
{
    return scene_pad_offset_distance(p, pad_wrapped_delta(float(p.x), x + 0.5f, width),
                                     pad_wrapped_delta(float(p.y), y + 0.5f, height));
}

// The demo's palette: eight materials of 32 shades; paving is the eighth.
int material(const scene &s, int x, int y) { return s.c(x, y) / 32; }
constexpr int PAVING = 7, ROCK = 5;

TEST_F(Pads, LevelAtTheirOwnGroundAndChangeNothingBeyondTheRing)
{
    struct {
        const char *name;
        int width, height;
        std::function<double(int, int, int)> value;
    } cases[] = {
        // Hills from 200 to 1700 m on 30 m cells.
        {"hills", 512, 512,
         [](int i, int j, int) { return 950.0 + 750.0 * std::sin(i * 0.021) * std::cos(j * 0.017 + 0.4); }},
        // A steady slope, on a map smaller than the objects' spread, so they wrap.
        {"slope", 420, 380,
         [](int i, int j, int) { return 200.0 + 4.0 * i + 3.0 * j + 60.0 * std::sin(i * 0.05 + j * 0.03); }},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        raster r;
        r.width = c.width;
        r.height = c.height;
        r.value = c.value;
        fs::path input = dir / (std::string(c.name) + ".tif");
        ASSERT_TRUE(write_raster(input, r));
        scene padded, measured;
        ASSERT_TRUE(import(input, std::string(c.name) + "_padded", {"--wrap", "none"}, &padded, AS_WRITTEN));
        ASSERT_TRUE(import(input, std::string(c.name) + "_measured", {"--wrap", "none", "--no-pads"}, &measured,
                           AS_WRITTEN));
        ASSERT_EQ(padded.width, c.width);
        ASSERT_EQ(padded.shift_x, measured.shift_x);
        ASSERT_EQ(padded.shift_y, measured.shift_y);
        const int w = padded.width, h = padded.height;
        // Each pad: one level, within the range of the ground it covers.
        for (const scene_placement &p : SCENE_PLACEMENT) {
            SCOPED_TRACE(testing::Message() << "object at " << p.x << ", " << p.y);
            int level = -1, lo = 255, hi = 0, cells = 0;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++) {
                    float d = pad_distance(p, x, y, w, h);
                    if (d > 0.0f)
                        continue;
                    lo = std::min(lo, measured.h(x, y));
                    hi = std::max(hi, measured.h(x, y));
                    // The neighbour pad may hold the overlap: compare inside the footprint.
                    if (d > -(p.pad - p.footprint))
                        continue;
                    cells++;
                    if (level < 0)
                        level = padded.h(x, y);
                    ASSERT_EQ(padded.h(x, y), level) << "cell " << x << ", " << y;
                    ASSERT_EQ(material(padded, x, y), PAVING) << "cell " << x << ", " << y;
                }
            EXPECT_GT(cells, 8);
            EXPECT_GE(level, lo);
            EXPECT_LE(level, hi);
            EXPECT_LT(lo, hi) << "the ground there is level already";
        }
        // Elsewhere: the measured terrain beyond the ring, the measured
        // land's materials in it (no rock walls), and no paving.
        int changed = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                float nearest = 1e9f;
                for (const scene_placement &p : SCENE_PLACEMENT)
                    nearest = std::min(nearest, pad_distance(p, x, y, w, h));
                changed += padded.h(x, y) != measured.h(x, y);
                if (nearest <= 0.0f)
                    continue;
                ASSERT_EQ(material(padded, x, y), material(measured, x, y)) << "cell " << x << ", " << y;
                if (nearest > PADS_RING_MAX + 1.0f) {
                    ASSERT_EQ(padded.h(x, y), measured.h(x, y)) << "cell " << x << ", " << y;
                }
            }
        // Nine pads of 13 to 16 cells across with their rings.
        double share = double(changed) / (w * h);
        std::printf("%s: pads change %d cells, %.2f %% of the map\n", c.name, changed, 100.0 * share);
        EXPECT_LT(share, 9.0 * 32.0 * 32.0 / (w * h));
    }
}

TEST_F(Pads, AFlatRasterStaysFlat)
{
    // An all-zero raster and one of a single elevation: the scene is the one
    // --no-pads writes, byte for byte.
    for (double elevation : {0.0, 321.5}) {
        SCOPED_TRACE(elevation);
        raster r;
        r.width = r.height = 300;
        r.value = [elevation](int, int, int) { return elevation; };
        fs::path input = dir / "flat.tif";
        ASSERT_TRUE(write_raster(input, r));
        scene padded, measured;
        ASSERT_TRUE(import(input, "padded", {"--force"}, &padded, AS_WRITTEN));
        ASSERT_TRUE(import(input, "measured", {"--force", "--no-pads"}, &measured, AS_WRITTEN));
        for (const char *file : {"Alturas.PCX", "Cores.PCX", "voxel.dat"})
            EXPECT_EQ(slurp(dir / "padded" / file), slurp(dir / "measured" / file)) << file;
        for (uint8_t v : padded.heights)
            ASSERT_EQ(v, 0);
    }
}

TEST_F(Pads, PadCellsArePavedInTheColoursFromHeights)
{
    raster r;
    r.width = r.height = 300;
    r.value = [](int i, int j, int) { return 5.0 * i + 2.0 * j; };
    fs::path input = dir / "tilt.tif";
    ASSERT_TRUE(write_raster(input, r));
    scene s;
    ASSERT_TRUE(import(input, "tilt", {"--wrap", "none"}, &s, AS_WRITTEN));
    const scene_placement &b = SCENE_PLACEMENT[1];
    EXPECT_EQ(material(s, wrap(b.x, s.width), wrap(b.y, s.height)), PAVING);
    EXPECT_NE(material(s, wrap(b.x + 40, s.width), wrap(b.y + 60, s.height)), PAVING);
    // The ring around it is land, not a wall of rock.
    for (int d = int(b.pad) + 1; d <= int(b.pad) + int(PADS_RING_MAX); d++)
        for (int side : {-1, 1}) {
            EXPECT_NE(material(s, wrap(b.x + side * d, s.width), wrap(b.y, s.height)), ROCK) << side * d;
            EXPECT_NE(material(s, wrap(b.x, s.width), wrap(b.y + side * d, s.height)), ROCK) << side * d;
        }
}

}  // namespace
