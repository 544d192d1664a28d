// Colour maps: from the heights (water on a flat minimum, a lit and a shaded
// flank) and from an RGB image, georeferenced or covering the same extent,
// quantised with dithering off unless asked.
#include "import_fixture.h"
#include "import/tint.h"

using namespace import_test;

namespace {

class Colour : public ImportTest {};

int red(uint32_t word) { return int((word >> 16) & 255); }
int green(uint32_t word) { return int((word >> 8) & 255); }
int blue(uint32_t word) { return int(word & 255); }
double luminance(uint32_t w) { return 0.299 * red(w) + 0.587 * green(w) + 0.114 * blue(w); }

TEST_F(Colour, FromHeightsWaterOnTheSeaAndShadedFlanks)
{
    // A sea in the west, a ridge running north-south in the east; in the
    // second case a polder below sea level lies between them, so the sea is
    // not the lowest ground.
    struct {
        const char *name;
        double polder;
    } cases[] = {{"coast", 100.0}, {"polder", -40.0}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        raster r;
        r.width = 200;
        r.height = 100;
        double polder = c.polder;
        r.value = [polder](int i, int, int) {
            return i < 60 ? 0.0 : (i < 80 ? polder : std::max(100.0, 1500.0 - 20.0 * std::fabs(i - 140.0)));
        };
        fs::path input = dir / (std::string(c.name) + ".tif");
        ASSERT_TRUE(write_raster(input, r));
        scene s;
        ASSERT_TRUE(import(input, c.name, {"--wrap", "none", "--no-pads"}, &s));
        uint32_t sea = s.palette[s.c(20, 50)];
        EXPECT_GT(blue(sea), red(sea) + 30) << std::hex << sea;
        EXPECT_GT(blue(sea), green(sea)) << std::hex << sea;
        // The sun stands in the west: the west flank is the brighter one.
        uint32_t west = s.palette[s.c(120, 50)], east = s.palette[s.c(160, 50)];
        EXPECT_GT(luminance(west), luminance(east) + 20);
        EXPECT_EQ(s.h(120, 50), s.h(160, 50));
        // The ridge's crest and the land beside the sea are no water.
        for (int x : {140, 95}) {
            uint32_t land = s.palette[s.c(x, 50)];
            EXPECT_FALSE(blue(land) > red(land) + 30) << "column " << x << std::hex << " " << land;
        }
    }
}

TEST_F(Colour, FromHeightsTheBandsFollowTheElevationAboveSeaLevel)
{
    // Gentle domes (a slope of at most 0.1) whose summit and foot lie in
    // known bands: the material of a cell is its palette index / 32
    // (water, sand, grass, meadow, forest, rock, snow, paving).
    enum {
        WATER,
        SAND,
        GRASS,
        MEADOW,
        FOREST,
        ROCK,
        SNOW
    };
    struct {
        const char *name;
        double foot, summit;
        int foot_material, summit_material;
    } cases[] = {
        {"ridge", 500.0, 1076.0, FOREST, FOREST},  // a wooded ridge, no snow or rock
        {"lowland", 20.0, 150.0, GRASS, GRASS},
        {"hills", 100.0, 1200.0, GRASS, FOREST},
        {"alps", 2000.0, 3800.0, MEADOW, SNOW},
        {"plateau", 3300.0, 3600.0, SNOW, SNOW},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        raster r;
        r.width = r.height = 160;
        r.gt[1] = (c.summit - c.foot) / 5.0;  // 80 cells from summit to foot: slope 1/16
        r.gt[5] = -r.gt[1];
        double foot = c.foot, rise = c.summit - c.foot;
        r.value = [foot, rise](int i, int j, int) {
            double d = std::hypot(i - 79.5, j - 79.5) / 80.0;
            return foot + rise * (d < 1.0 ? 1.0 - d : 0.0);
        };
        fs::path input = dir / (std::string(c.name) + ".tif");
        ASSERT_TRUE(write_raster(input, r));
        scene s;
        ASSERT_TRUE(import(input, c.name, {"--wrap", "none", "--no-pads"}, &s));
        // The most common material within four cells of the summit, and
        // around the foot half-way along each side (clear of the corners'
        // water, which is flat at the lowest level).
        auto dominant = [&s](std::vector<std::pair<int, int>> cells) {
            int count[8] = {0};
            for (auto &p : cells)
                for (int dy = -4; dy <= 4; dy++)
                    for (int dx = -4; dx <= 4; dx++)
                        count[s.c(p.first + dx, p.second + dy) / 32]++;
            int best = 0;
            for (int m = 1; m < 8; m++)
                best = count[m] > count[best] ? m : best;
            return best;
        };
        EXPECT_EQ(dominant({{80, 80}}), c.summit_material);
        EXPECT_EQ(dominant({{80, 8}, {8, 80}, {151, 80}, {80, 151}}), c.foot_material);
    }
}

TEST_F(Colour, FromHeightsASeaFloorIsUnderWaterAndALakeBelowSeaLevelIsALake)
{
    // Bathymetry wholly below sea level is sea floor, darker where deeper;
    // a flat lake below sea level (the Dead Sea's) is a lake in dry land,
    // whether the land rises above sea level or not.
    enum { WATER = 0 };
    struct {
        const char *name;
        std::function<double(int, int, int)> value;
        bool floor;  // every cell under water
    } cases[] = {
        {"bathymetry", [](int i, int j, int) { return -2213.0 - 2013.0 * std::sin(i * 0.03) * std::cos(j * 0.025); }, true},
        {"dead_sea", [](int i, int, int) { return i < 70 ? -430.0 : -430.0 + 12.0 * (i - 70); }, false},
        {"dead_sea_shore", [](int i, int, int) { return i < 70 ? -430.0 : -430.0 + 2.0 * (i - 70); }, false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        raster r;
        r.width = r.height = 200;
        r.value = c.value;
        fs::path input = dir / (std::string(c.name) + ".tif");
        ASSERT_TRUE(write_raster(input, r));
        scene s;
        ASSERT_TRUE(import(input, c.name, {"--wrap", "none", "--no-pads"}, &s));
        int water = 0;
        for (uint8_t v : s.colour)
            water += v / 32 == WATER;
        if (c.floor) {
            EXPECT_EQ(water, s.width * s.height);
            // Deepest and shallowest ground, where the sine peaks.
            double deep = 0.0, shallow = 0.0;
            for (int dy = -2; dy <= 2; dy++)
                for (int dx = -2; dx <= 2; dx++) {
                    deep += luminance(s.palette[s.c(52 + dx, 199 + dy - 2)]);
                    shallow += luminance(s.palette[s.c(157 + dx, 199 + dy - 2)]);
                }
            EXPECT_LT(deep, shallow);
        } else {
            // The lake is water, the land beside it is not.
            EXPECT_EQ(s.c(30, 100) / 32, WATER);
            EXPECT_NE(s.c(150, 100) / 32, WATER);
            EXPECT_LT(water, s.width * s.height / 2);
        }
    }
}

TEST_F(Colour, FromHeightsTheForestBorderRunsSmoothly)
{
    // A long gentle slope through the grass/forest border at 300 m, at true
    // proportions: the border wanders as a line, not a band of speckles, so
    // neighbouring cells seldom differ in material.
    enum {
        GRASS = 2,
        FOREST = 4
    };
    raster r;
    r.width = r.height = 256;
    r.value = [](int i, int, int) { return 180.0 + 240.0 * i / 255.0; };
    fs::path input = dir / "slope.tif";
    ASSERT_TRUE(write_raster(input, r));
    scene s;
    ASSERT_TRUE(import(input, "slope", {"--wrap", "none", "--no-pads"}, &s));
    int changes = 0, lowest_first = s.width, highest_first = 0;
    for (int y = 0; y < s.height; y++) {
        int first = -1;
        for (int x = 0; x < s.width; x++) {
            int m = s.c(x, y) / 32;
            ASSERT_TRUE(m == GRASS || m == FOREST) << x << ", " << y << ": " << m;
            if (m == FOREST && first < 0)
                first = x;
            if (x + 1 < s.width)
                changes += m != s.c(x + 1, y) / 32;
            if (y + 1 < s.height)
                changes += m != s.c(x, y + 1) / 32;
        }
        lowest_first = std::min(lowest_first, first);
        highest_first = std::max(highest_first, first);
    }
    std::printf("border: %d changes between neighbours, first forest from column %d to %d\n", changes,
                lowest_first, highest_first);
    EXPECT_LT(changes, 4 * s.height);
    EXPECT_GT(highest_first - lowest_first, 10) << "the border runs as a contour";
}

TEST(BorderField, SmoothSeamlessAndTheSameEachTime)
{
    for (auto size : {std::make_pair(256, 256), std::make_pair(300, 200), std::make_pair(128, 4096)}) {
        const int w = size.first, h = size.second;
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        float inside = 0.0f, across = 0.0f, lo = 1.0f, hi = -1.0f;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                float f = tint_border_field(x, y, w, h);
                ASSERT_EQ(f, tint_border_field(x, y, w, h));
                lo = std::min(lo, f);
                hi = std::max(hi, f);
                float right = tint_border_field((x + 1) % w, y, w, h), up = tint_border_field(x, (y + 1) % h, w, h);
                float step = std::max(std::fabs(right - f), std::fabs(up - f));
                (x + 1 == w || y + 1 == h ? across : inside) = std::max(x + 1 == w || y + 1 == h ? across : inside, step);
            }
        EXPECT_LT(inside, 0.2f);
        EXPECT_LE(across, inside * 1.5f);
        EXPECT_GT(hi - lo, 0.8f);
    }
}

// A photo of four coloured quarters over a plain DEM.
const int QUARTER[4][3] = {{220, 30, 30}, {30, 200, 40}, {40, 50, 210}, {230, 220, 60}};

raster quarters(int width, int height, bool georeferenced, int epsg = 32633)
{
    raster p;
    p.width = width;
    p.height = height;
    p.georeferenced = georeferenced;
    p.epsg = georeferenced ? epsg : 0;
    p.type = GDT_Byte;
    p.bands = 3;
    p.value = [width, height](int i, int j, int b) {
        int q = (i >= width / 2) + 2 * (j >= height / 2);
        return double(QUARTER[q][b - 1]);
    };
    return p;
}

// The colour of map cell (x, y) is the photo's quarter there: map rows count
// from the south, the photo's rows from the north.
void expect_quarters(const scene &s)
{
    struct {
        int x, y, q;
    } probes[] = {
        {s.width / 4, s.height * 3 / 4, 0},
        {s.width * 3 / 4, s.height * 3 / 4, 1},
        {s.width / 4, s.height / 4, 2},
        {s.width * 3 / 4, s.height / 4, 3},
    };
    for (auto &p : probes) {
        SCOPED_TRACE(testing::Message() << "cell " << p.x << ", " << p.y);
        uint32_t w = s.palette[s.c(p.x, p.y)];
        EXPECT_NEAR(red(w), QUARTER[p.q][0], 6);
        EXPECT_NEAR(green(w), QUARTER[p.q][1], 6);
        EXPECT_NEAR(blue(w), QUARTER[p.q][2], 6);
    }
}

TEST_F(Colour, PhotoGeoreferencedOrCoveringTheSameExtent)
{
    raster dem;
    dem.width = 120;
    dem.height = 90;
    dem.value = [](int i, int j, int) { return double(i * j); };
    fs::path input = dir / "dem.tif";
    ASSERT_TRUE(write_raster(input, dem));
    // Georeferenced at twice the DEM's resolution over the same ground; and
    // a plain picture of another size that covers the same extent.
    raster fine = quarters(240, 180, true);
    fine.gt[1] = 15.0;
    fine.gt[5] = -15.0;
    raster plain = quarters(333, 250, false);
    // In degrees, quartered at the DEM's centre: the warp reprojects it.
    // The DEM lies on its zone's central meridian, where grid north is north.
    OGRSpatialReferenceH utm = OSRNewSpatialReference(nullptr), wgs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(utm, 32633);
    OSRImportFromEPSG(wgs, 4326);
    OSRSetAxisMappingStrategy(utm, OAMS_TRADITIONAL_GIS_ORDER);
    OSRSetAxisMappingStrategy(wgs, OAMS_TRADITIONAL_GIS_ORDER);
    OGRCoordinateTransformationH to_wgs = OCTNewCoordinateTransformation(utm, wgs);
    ASSERT_NE(to_wgs, nullptr);
    double cx = dem.gt[0] + dem.gt[1] * dem.width / 2, cy = dem.gt[3] + dem.gt[5] * dem.height / 2;
    ASSERT_TRUE(OCTTransform(to_wgs, 1, &cx, &cy, nullptr));
    OCTDestroyCoordinateTransformation(to_wgs);
    OSRDestroySpatialReference(utm);
    OSRDestroySpatialReference(wgs);
    raster degrees = quarters(400, 400, true, 4326);
    double span = 0.06;  // degrees: wider than the DEM's 3.6 x 2.7 km
    double gt[6] = {cx - span / 2, span / 400, 0.0, cy + span / 2, 0.0, -span / 400};
    std::copy(gt, gt + 6, degrees.gt);
    struct {
        const char *name;
        raster photo;
    } cases[] = {
        {"georeferenced", fine}, {"plain", plain}, {"reprojected", degrees}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::path image = dir / (std::string(c.name) + ".tif");
        ASSERT_TRUE(write_raster(image, c.photo));
        scene s;
        ASSERT_TRUE(import(input, c.name, {"--wrap", "none", "--colour", image.string()}, &s));
        expect_quarters(s);
    }
}

TEST_F(Colour, OneBandWithAPaletteIsAColourImage)
{
    // Entry i of the palette is (i, i, 255 - i): index 200 on the west
    // half, 40 on the east.
    raster dem;
    dem.width = dem.height = 100;
    dem.value = [](int i, int j, int) { return double(i + j); };
    raster photo = dem;
    photo.type = GDT_Byte;
    photo.palette = true;
    photo.value = [](int i, int, int) { return i < 50 ? 200.0 : 40.0; };
    fs::path input = dir / "dem.tif", image = dir / "palette.tif";
    ASSERT_TRUE(write_raster(input, dem));
    ASSERT_TRUE(write_raster(image, photo));
    scene s;
    ASSERT_TRUE(import(input, "palette", {"--wrap", "none", "--colour", image.string()}, &s));
    struct {
        int x, index;
    } probes[] = {{20, 200}, {80, 40}};
    for (auto &p : probes) {
        uint32_t w = s.palette[s.c(p.x, 50)];
        EXPECT_NEAR(red(w), p.index, 3) << std::hex << w;
        EXPECT_NEAR(green(w), p.index, 3) << std::hex << w;
        EXPECT_NEAR(blue(w), 255 - p.index, 3) << std::hex << w;
    }
}

TEST_F(Colour, DitheringIsOffUnlessAsked)
{
    // A smooth gradient of more than 256 colours: without dithering a row of
    // cells changes index only where the colour steps; with it, back and forth.
    raster dem;
    dem.width = dem.height = 128;
    dem.value = [](int i, int, int) { return double(i); };
    raster photo = dem;
    photo.type = GDT_Byte;
    photo.bands = 3;
    photo.value = [](int i, int j, int b) { return b == 1 ? i * 2.0 : (b == 2 ? j * 2.0 : 255.0 - i - j * 0.5); };
    fs::path input = dir / "dem.tif", image = dir / "gradient.tif";
    ASSERT_TRUE(write_raster(input, dem));
    ASSERT_TRUE(write_raster(image, photo));
    scene plain, dithered;
    ASSERT_TRUE(import(input, "plain", {"--wrap", "none", "--colour", image.string()}, &plain));
    ASSERT_TRUE(import(input, "dithered", {"--wrap", "none", "--dither", "--colour", image.string()}, &dithered));
    // Red rises along every row: count the steps where it falls back.
    auto reversals = [](const scene &s) {
        int n = 0;
        for (int y = 0; y < s.height; y++)
            for (int x = 0; x + 1 < s.width; x++)
                n += red(s.palette[s.c(x + 1, y)]) < red(s.palette[s.c(x, y)]) - 2;
        return n;
    };
    EXPECT_LT(reversals(plain), plain.width);
    EXPECT_GT(reversals(dithered), 4 * reversals(plain) + plain.width);
}

}  // namespace
