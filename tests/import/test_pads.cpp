// Pads: the ground under each of the nine objects is level at its base
// height, at the place where the map's wrap puts the object; --no-pads keeps
// the terrain as measured.
#include "import_fixture.h"
#include "scene/placements.h"

using namespace import_test;

namespace {

class Pads : public ImportTest {};

int wrap(int v, int n) { return ((v % n) + n) % n; }

TEST_F(Pads, EachObjectStandsOnLevelGroundAtItsBase)
{
    raster r;
    r.width = 420;  // smaller than the objects' spread: they wrap onto the map
    r.height = 380;
    r.value = [](int i, int j, int) { return 200.0 + 4.0 * i + 3.0 * j + 60.0 * std::sin(i * 0.05 + j * 0.03); };
    fs::path input = dir / "hills.tif";
    ASSERT_TRUE(write_raster(input, r));
    scene padded, measured;
    ASSERT_TRUE(import(input, "padded", {"--wrap", "none"}, &padded));
    ASSERT_TRUE(import(input, "measured", {"--wrap", "none", "--no-pads"}, &measured));
    ASSERT_EQ(padded.width, 420);
    int differs = 0;
    for (const scene_placement &p : SCENE_PLACEMENT) {
        SCOPED_TRACE(testing::Message() << "object at " << p.x << ", " << p.y);
        // Every cell that the footprint touches, in the object's own frame.
        double a = p.angle * M_PI / 180.0;
        int reach = int(p.footprint) + 2;
        for (int dy = -reach; dy <= reach; dy++)
            for (int dx = -reach; dx <= reach; dx++) {
                double cx = dx + 0.5, cy = dy + 0.5;
                double lx = cx * std::cos(a) + cy * std::sin(a), ly = -cx * std::sin(a) + cy * std::cos(a);
                if (std::fabs(lx) > p.footprint + 0.71 || std::fabs(ly) > p.footprint + 0.71)
                    continue;
                int x = wrap(p.x + dx, padded.width), y = wrap(p.y + dy, padded.height);
                ASSERT_EQ(padded.h(x, y), p.z) << "cell " << x << ", " << y;
                differs += measured.h(x, y) != p.z;
            }
    }
    EXPECT_GT(differs, 100) << "the terrain itself was level there";
    // Far from every object the pads change nothing.
    EXPECT_EQ(padded.h(wrap(100, 420), wrap(360, 380)), measured.h(100, 360));
}

TEST_F(Pads, PadCellsArePavedInTheColoursFromHeights)
{
    raster r;
    r.width = r.height = 300;
    r.value = [](int i, int j, int) { return 5.0 * i + 2.0 * j; };
    fs::path input = dir / "tilt.tif";
    ASSERT_TRUE(write_raster(input, r));
    scene s;
    ASSERT_TRUE(import(input, "tilt", {"--wrap", "none"}, &s));
    // The demo's palette: paving is its eighth ramp of 32 shades.
    const scene_placement &b = SCENE_PLACEMENT[1];
    int at = s.c(wrap(b.x, s.width), wrap(b.y, s.height));
    EXPECT_EQ(at / 32, 7);
    int away = s.c(wrap(b.x + 40, s.width), wrap(b.y + 60, s.height));
    EXPECT_NE(away / 32, 7);
}

}  // namespace
