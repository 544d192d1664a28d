// Heights and ESCALA against landscapes of known slope: planes and cones in a
// projected and a geographic system, an SRTM tile and an ASCII grid made with
// GDAL's drivers, no-data holes, one elevation only, a single pixel, --fixed.
#include "import_fixture.h"

using namespace import_test;

namespace {

const double PI = 3.14159265358979323846;
const double SPHERE_DEGREE = 6371008.8 * PI / 180.0;  // metres per degree of a great circle

// Ground metres of pixel centre (i, j) east and north of the raster's centre,
// by the local flat approximation at the centre latitude.
struct ground {
    raster r;
    bool geographic;
    void at(int i, int j, double *east, double *north) const
    {
        double ci = 0.5 * r.width, cj = 0.5 * r.height;
        double du = (i + 0.5 - ci) * r.gt[1], dv = (j + 0.5 - cj) * r.gt[5];
        if (geographic) {
            double lat = r.gt[3] + cj * r.gt[5];
            *east = du * SPHERE_DEGREE * std::cos(lat * PI / 180.0);
            *north = dv * SPHERE_DEGREE;
        } else {
            *east = du;
            *north = dv;
        }
    }
};

enum shape {
    PLANE,
    CONE
};
const double PLANE_EAST = 0.25, PLANE_NORTH = 0.1, CONE_SLOPE = 0.35, CONE_TOP = 2000.0;

double shape_height(shape s, double east, double north)
{
    if (s == PLANE)
        return 1000.0 + PLANE_EAST * east + PLANE_NORTH * north;
    double z = CONE_TOP - CONE_SLOPE * std::hypot(east, north);
    return z > 0.0 ? z : 0.0;
}

raster shaped(raster r, shape s, bool geographic)
{
    ground g{r, geographic};
    raster out = r;
    out.value = [g, s](int i, int j, int) {
        double e, n;
        g.at(i, j, &e, &n);
        return shape_height(s, e, n);
    };
    return out;
}

// World slope (height units times ESCALA per cell) from (x0, y0) over n
// cells in direction (dx, dy).
double slope(const scene &s, int x0, int y0, int dx, int dy, int n)
{
    return double(s.h(x0 + dx * n, y0 + dy * n) - s.h(x0, y0)) * s.scale / double(n);
}

// The plane rises PLANE_EAST along +x and PLANE_NORTH along +y (north); a
// cone falls CONE_SLOPE from its top in every direction.
void expect_true_slopes(const scene &s, shape kind)
{
    const double TOLERANCE = 0.02;  // the sphere against the ellipsoid, and rounding to whole units
    if (kind == PLANE) {
        int x0 = s.width / 4, y0 = s.height / 4, nx = s.width / 2, ny = s.height / 2;
        EXPECT_NEAR(slope(s, x0, s.height / 2, 1, 0, nx), PLANE_EAST, PLANE_EAST * TOLERANCE);
        EXPECT_NEAR(slope(s, s.width / 2, y0, 0, 1, ny), PLANE_NORTH, PLANE_NORTH * TOLERANCE * 2);
        return;
    }
    int top = 0;
    for (size_t i = 1; i < s.heights.size(); i++)
        top = s.heights[i] > s.heights[size_t(top)] ? int(i) : top;
    int ax = top % s.width, ay = top / s.width;
    int reach = (s.width < s.height ? s.width : s.height) / 5;
    int start = 3;  // clear of the rounded tip
    struct {
        int dx, dy;
    } dirs[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (auto d : dirs) {
        SCOPED_TRACE(testing::Message() << "from the top toward (" << d.dx << ", " << d.dy << ")");
        EXPECT_NEAR(-slope(s, ax + d.dx * start, ay + d.dy * start, d.dx, d.dy, reach), CONE_SLOPE,
                    CONE_SLOPE * TOLERANCE);
    }
}

class Heights : public ImportTest {};

TEST_F(Heights, PlanesAndConesKeepTheirTrueSlopeInProjectedAndGeographicSystems)
{
    raster projected;
    projected.width = 200;
    projected.height = 150;
    raster stretched = projected;  // cells 30 m wide and 45 m high
    stretched.gt[5] = -45.0;
    raster geographic;
    geographic.width = 180;
    geographic.height = 150;
    geographic.epsg = 4326;
    double gt[6] = {10.0, 1.0 / 1200, 0.0, 45.1, 0.0, -1.0 / 1200};
    std::copy(gt, gt + 6, geographic.gt);
    struct {
        const char *name;
        const raster *grid;
        bool geographic;
    } systems[] = {{"utm", &projected, false}, {"utm-stretched", &stretched, false}, {"wgs84", &geographic, true}};
    const std::vector<std::string> wraps[] = {{"--wrap", "none", "--no-pads"}, {"--no-pads"}};
    for (auto &sys : systems)
        for (shape kind : {PLANE, CONE})
            for (size_t w = 0; w < 2; w++) {
                std::string name = std::string(sys.name) + (kind == PLANE ? "-plane" : "-cone") + (w ? "-blend" : "");
                SCOPED_TRACE(name);
                fs::path input = dir / (name + ".tif");
                ASSERT_TRUE(write_raster(input, shaped(*sys.grid, kind, sys.geographic)));
                scene s;
                ASSERT_TRUE(import(input, name, wraps[w], &s));
                // Square cells over the whole extent: the map's sides keep
                // the ground's proportions (the blend folds an eighth away).
                ground g{*sys.grid, sys.geographic};
                double e0, n0, e1, n1;
                g.at(0, 0, &e0, &n0);
                g.at(sys.grid->width - 1, sys.grid->height - 1, &e1, &n1);
                double aspect = (e1 - e0) / (n0 - n1);
                EXPECT_NEAR(double(s.width) / double(s.height), aspect, aspect * 0.03);
                expect_true_slopes(s, kind);
            }
}

TEST_F(Heights, ElevationsInFeetKeepTheTrueSlope)
{
    // The same ground in feet: heights 1 / 0.3048 times the metres.
    raster r;
    r.width = 160;
    r.height = 120;
    r.unit = "ft";
    raster plane = shaped(r, PLANE, false);
    auto metres = plane.value;
    plane.value = [metres](int i, int j, int b) { return metres(i, j, b) / 0.3048; };
    fs::path input = dir / "feet.tif";
    ASSERT_TRUE(write_raster(input, plane));
    scene s;
    ASSERT_TRUE(import(input, "feet", {"--wrap", "none", "--no-pads"}, &s));
    expect_true_slopes(s, PLANE);
}

TEST_F(Heights, ElevationsWithoutAUnitFollowAFeetBasedCoordinateSystemWithANote)
{
    // North Carolina's state plane in US survey feet: the plane rises in
    // feet per foot, so its true slope holds only if the elevations are
    // taken in feet too; a metre-based system keeps metres without a note.
    struct {
        int epsg;
        const char *note;
    } cases[] = {{2264, "tomadas na do sistema de coordenadas, US survey foot"}, {32633, nullptr}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.epsg);
        raster r;
        r.width = 160;
        r.height = 120;
        r.epsg = c.epsg;
        if (c.epsg == 2264) {
            double gt[6] = {2000000.0, 100.0, 0.0, 700000.0, 0.0, -100.0};
            std::copy(gt, gt + 6, r.gt);
        }
        fs::path input = dir / ("plane" + std::to_string(c.epsg) + ".tif");
        ASSERT_TRUE(write_raster(input, shaped(r, PLANE, false)));
        fs::path out = dir / std::to_string(c.epsg);
        run_result run = run_tool(dir, {"--wrap", "none", "--no-pads", input.string(), out.string()});
        ASSERT_EQ(run.status, 0) << run.err;
        if (c.note)
            EXPECT_NE(run.err.find(c.note), std::string::npos) << run.err;
        else
            EXPECT_EQ(run.err.find("unidade"), std::string::npos) << run.err;
        scene s;
        ASSERT_TRUE(read_scene(out, &s));
        expect_true_slopes(s, PLANE);
    }
}

TEST_F(Heights, TheChosenBandHoldsTheElevations)
{
    // Band 1 is a picture's noise, band 2 the plane.
    raster r;
    r.width = 160;
    r.height = 120;
    r.bands = 2;
    raster plane = shaped(r, PLANE, false);
    auto base = plane.value;
    plane.value = [base](int i, int j, int b) { return b == 2 ? base(i, j, b) : double((i * 37 + j * 11) % 200); };
    fs::path input = dir / "two.tif";
    ASSERT_TRUE(write_raster(input, plane));
    scene s;
    ASSERT_TRUE(import(input, "band2", {"--band", "2", "--wrap", "none", "--no-pads"}, &s));
    expect_true_slopes(s, PLANE);
}

TEST_F(Heights, FlattenedObjectsGetANoteWithTheExaggerationThatKeepsTheirShape)
{
    // 30 m cells: a 300 m relief gives ESCALA 300 / 255 / 30 = 0.039, a
    // quarter of the scale the objects are drawn for; a 2000 m relief
    // (ESCALA 0.26) leaves them as they are.
    struct {
        double relief;
        bool flattened;
    } cases[] = {{300.0, true}, {2000.0, false}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.relief);
        raster r;
        r.width = r.height = 140;
        double relief = c.relief;
        r.value = [relief](int i, int j, int) { return 100.0 + relief * (i + j) / 278.0; };
        std::string name = std::to_string(int(c.relief));
        fs::path input = dir / (name + ".tif");
        ASSERT_TRUE(write_raster(input, r));
        run_result run = run_tool(dir, {"--wrap", "none", "--no-pads", input.string(), (dir / name).string()});
        ASSERT_EQ(run.status, 0) << run.err;
        std::smatch m;
        bool noted = std::regex_search(run.err, m, std::regex("achatados.*--exaggeration ([0-9.]+) mantém sua forma"));
        EXPECT_EQ(noted, c.flattened) << run.err;
        if (!noted)
            continue;
        // The value given restores the viewer's default scale within its
        // two digits, and an import with it has no such note.
        scene s;
        ASSERT_TRUE(read_scene(dir / name, &s));
        double wanted = 0.152243 / s.scale;
        EXPECT_NEAR(std::atof(m[1].str().c_str()), wanted, wanted * 0.05) << run.err;
        run_result again = run_tool(dir, {"--wrap", "none", "--no-pads", "--exaggeration", m[1].str(), input.string(),
                                          (dir / (name + "-shaped")).string()});
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(again.err.find("achatados"), std::string::npos) << again.err;
        scene shaped_scene;
        ASSERT_TRUE(read_scene(dir / (name + "-shaped"), &shaped_scene));
        EXPECT_NEAR(shaped_scene.scale, 0.152243, 0.152243 * 0.05);
    }
}

TEST_F(Heights, TheWrittenScaleIsOneTheViewerTakesAndTheNotesHoldToIt)
{
    // The viewer replaces an ESCALA outside 5.6e-7 to 75000 by its default.
    // A scale clamped into that range is said; advice on the objects' shape
    // names an --exaggeration the importer takes and that restores their
    // scale, or says that none does.
    struct {
        const char *name;
        double relief_m, cell_m;
        const char *exaggeration;
        double scale;         // as written (0: the proportions' own)
        const char *clamped;  // the note on the scale, or nullptr
        bool mendable;        // the shape note names a value that mends it
    } cases[] = {
        {"tiny", 300.0, 30.0, "1e-30", 5.6e-7, "abaixo do que o visualizador aceita", true},
        {"centimetre", 0.01, 1000.0, "1", 5.6e-7, "abaixo do que o visualizador aceita", false},
        {"sheer", 3000.0, 0.001, "1000", 75000.0, "passa do que o visualizador aceita", false},
        {"gentle", 300.0, 30.0, "1", 0.0, nullptr, true},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        raster r;
        r.width = r.height = 140;
        r.gt[1] = c.cell_m;
        r.gt[5] = -c.cell_m;
        double relief = c.relief_m;
        r.value = [relief](int i, int j, int) { return 100.0 + relief * (i + j) / 278.0; };
        fs::path input = dir / (std::string(c.name) + ".tif");
        ASSERT_TRUE(write_raster(input, r));
        run_result run = run_tool(dir, {"--no-pads", "--exaggeration", c.exaggeration, input.string(),
                                        (dir / c.name).string()});
        ASSERT_EQ(run.status, 0) << run.err;
        scene s;
        ASSERT_TRUE(read_scene(dir / c.name, &s));
        std::printf("%s: ESCALA %g; %s", c.name, s.scale, run.err.c_str());
        EXPECT_GE(s.scale, 5.6e-7);
        EXPECT_LE(s.scale, 75000.0);
        if (c.scale > 0.0) {
            EXPECT_NEAR(s.scale, c.scale, c.scale * 1e-6);
        }
        if (c.clamped) {
            EXPECT_NE(run.err.find(c.clamped), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err.find("visualizador aceita"), std::string::npos) << run.err;
        }
        std::smatch m;
        bool mends = std::regex_search(run.err, m, std::regex("--exaggeration ([0-9.e+]+) mantém sua forma"));
        EXPECT_EQ(mends, c.mendable) << run.err;
        if (s.scale < 0.152243 * 2.0 / 3.0 && !mends) {
            EXPECT_NE(run.err.find("mesmo o máximo, 1000"), std::string::npos) << run.err;
        }
        if (!mends)
            continue;
        double advised = std::atof(m[1].str().c_str());
        EXPECT_LE(advised, 1000.0);
        run_result again = run_tool(dir, {"--no-pads", "--exaggeration", m[1].str(), input.string(),
                                          (dir / (std::string(c.name) + "-mended")).string()});
        ASSERT_EQ(again.status, 0) << again.err;
        scene mended;
        ASSERT_TRUE(read_scene(dir / (std::string(c.name) + "-mended"), &mended));
        EXPECT_NEAR(mended.scale, 0.152243, 0.152243 * 0.05);
    }
}

TEST_F(Heights, ExaggerationMultipliesTheScaleAndKeepsTheHeights)
{
    raster r;
    r.width = 100;
    r.height = 80;
    fs::path input = dir / "cone.tif";
    ASSERT_TRUE(write_raster(input, shaped(r, CONE, false)));
    scene plain, raised;
    ASSERT_TRUE(import(input, "plain", {}, &plain));
    ASSERT_TRUE(import(input, "raised", {"--exaggeration", "2.5"}, &raised));
    EXPECT_NEAR(raised.scale / plain.scale, 2.5, 1e-6);
    EXPECT_EQ(raised.heights, plain.heights);
}

// Fraction of the hole's cells whose height is within two units of the
// plane through the map that the known slopes give.
void expect_hole_filled(const scene &s, const raster &r, int i0, int j0, int size)
{
    int lo = 255, hi = 0;
    for (uint8_t v : s.heights) {
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    // Read as heights, the no-data value would be the lowest point by far.
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 255);
    auto map_x = [&](double i) { return int((i + 0.5) * s.width / r.width); };
    auto map_y = [&](double j) { return s.height - 1 - int((j + 0.5) * s.height / r.height); };
    // The plane's own heights from a ring just outside the hole: the filled
    // cells lie within the ring's range and follow its east-west rise.
    int left = s.h(map_x(i0 - 2), map_y(j0 + size / 2)), right = s.h(map_x(i0 + size + 1), map_y(j0 + size / 2));
    int top = s.h(map_x(i0 + size / 2), map_y(j0 - 2)), bottom = s.h(map_x(i0 + size / 2), map_y(j0 + size + 1));
    int ring_lo = std::min({left, right, top, bottom}), ring_hi = std::max({left, right, top, bottom});
    int previous = -1;
    for (int i = i0; i < i0 + size; i++) {
        int v = s.h(map_x(i), map_y(j0 + size / 2));
        EXPECT_GE(v, ring_lo - 2);
        EXPECT_LE(v, ring_hi + 2);
        EXPECT_GE(v, previous - 1) << "the fill does not rise with the plane at column " << i;
        previous = v;
    }
}

TEST_F(Heights, NoDataHolesAreFilledFromTheirSurroundings)
{
    raster r;
    r.width = 160;
    r.height = 120;
    r.has_nodata = true;
    r.nodata = -9999.0;
    raster plane = shaped(r, PLANE, false);
    auto base = plane.value;
    const int I0 = 60, J0 = 40, SIZE = 20;
    plane.value = [base](int i, int j, int b) {
        return i >= I0 && i < I0 + SIZE && j >= J0 && j < J0 + SIZE ? -9999.0 : base(i, j, b);
    };
    fs::path input = dir / "holes.tif";
    ASSERT_TRUE(write_raster(input, plane));
    scene s;
    ASSERT_TRUE(import(input, "holes", {"--wrap", "none", "--no-pads"}, &s));
    expect_hole_filled(s, r, I0, J0, SIZE);
    expect_true_slopes(s, PLANE);
}

TEST_F(Heights, AsciiGridWithItsNoDataValue)
{
    raster r;
    r.width = 150;
    r.height = 150;
    r.has_nodata = true;
    r.nodata = -9999.0;
    raster plane = shaped(r, PLANE, false);
    auto base = plane.value;
    plane.value = [base](int i, int j, int b) { return i >= 70 && i < 80 && j >= 30 && j < 40 ? -9999.0 : base(i, j, b); };
    fs::path input = dir / "grid.asc";
    ASSERT_TRUE(write_raster(input, plane, "AAIGrid"));
    scene s;
    ASSERT_TRUE(import(input, "grid", {"--wrap", "none", "--no-pads"}, &s));
    EXPECT_EQ(s.width, 150);
    EXPECT_EQ(s.height, 150);
    expect_hole_filled(s, r, 70, 30, 10);
    expect_true_slopes(s, PLANE);
}

TEST_F(Heights, SrtmTileWithVoids)
{
    // A 3-arc-second tile, N45E006: voids are -32768, the format's no-data.
    raster r;
    r.width = r.height = 1201;
    r.epsg = 4326;
    r.type = GDT_Int16;
    double gt[6] = {6.0 - 0.5 / 1200, 1.0 / 1200, 0.0, 46.0 + 0.5 / 1200, 0.0, -1.0 / 1200};
    std::copy(gt, gt + 6, r.gt);
    raster plane = shaped(r, PLANE, true);
    auto base = plane.value;
    const int I0 = 300, J0 = 500, SIZE = 40;
    plane.value = [base](int i, int j, int b) {
        return i >= I0 && i < I0 + SIZE && j >= J0 && j < J0 + SIZE ? -32768.0 : std::floor(base(i, j, b) + 0.5);
    };
    fs::path input = dir / "N45E006.hgt";
    ASSERT_TRUE(write_raster(input, plane, "SRTMHGT"));
    scene s;
    ASSERT_TRUE(import(input, "srtm", {"--wrap", "none", "--no-pads"}, &s));
    EXPECT_EQ(s.width, 1201) << "the finest resolution is the east-west one";
    expect_true_slopes(s, PLANE);
    expect_hole_filled(s, r, I0, J0, SIZE);
}

TEST_F(Heights, OneElevationGivesAFlatMapAndTheDefaultScale)
{
    struct {
        const char *name;
        int width, height;
    } cases[] = {{"constant", 90, 70}, {"single", 1, 1}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        raster r;
        r.width = c.width;
        r.height = c.height;
        r.value = [](int, int, int) { return 321.5; };
        fs::path input = dir / (std::string(c.name) + ".tif");
        ASSERT_TRUE(write_raster(input, r));
        std::vector<std::string> args = {"--no-pads", "--wrap", "none", input.string(), (dir / c.name).string()};
        run_result run = run_tool(dir, args);
        ASSERT_EQ(run.status, 0) << run.err;
        std::string note = "o mapa de " + std::to_string(c.width) + " x " + std::to_string(c.height) + " tem uma só altitude";
        EXPECT_NE(run.err.find(note), std::string::npos) << run.err;
        scene s;
        ASSERT_TRUE(read_scene(dir / c.name, &s));
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_NE(s.config.find("ESCALA = 0.152243\n"), std::string::npos) << s.config;
        for (uint8_t v : s.heights)
            ASSERT_EQ(v, 0);
    }
}

TEST_F(Heights, SizeOneMakesTheMapFlatNotTheRaster)
{
    // A cone of many elevations reduced to one cell: the note speaks of the map.
    raster r;
    r.width = 90;
    r.height = 70;
    fs::path input = dir / "cone.tif";
    ASSERT_TRUE(write_raster(input, shaped(r, CONE, false)));
    run_result run = run_tool(dir, {"--size", "1", input.string(), (dir / "one").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("o mapa de 1 x 1 tem uma só altitude"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("raster tem uma"), std::string::npos) << run.err;
}

TEST_F(Heights, FixedGivesTheCentreSquareAt512)
{
    raster r;
    r.width = 300;
    r.height = 200;
    fs::path input = dir / "wide.tif";
    ASSERT_TRUE(write_raster(input, shaped(r, PLANE, false)));
    for (const char *wrap : {"blend", "none"}) {
        SCOPED_TRACE(wrap);
        scene s;
        ASSERT_TRUE(import(input, std::string("fixed-") + wrap, {"--fixed", "--no-pads", "--wrap", wrap}, &s));
        EXPECT_EQ(s.width, 512);
        EXPECT_EQ(s.height, 512);
        // Square cells of the centre square's side / 512 keep the slope.
        expect_true_slopes(s, PLANE);
    }
}

TEST_F(Heights, SizeSetsTheLongerSide)
{
    raster r;
    r.width = 120;
    r.height = 60;
    fs::path input = dir / "small.tif";
    ASSERT_TRUE(write_raster(input, shaped(r, CONE, false)));
    struct {
        int size;
        const char *wrap;
    } cases[] = {{300, "none"}, {300, "blend"}, {50, "blend"}};
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.wrap);
        scene s;
        ASSERT_TRUE(import(input, "size-" + std::to_string(c.size) + c.wrap,
                           {"--size", std::to_string(c.size), "--wrap", c.wrap, "--no-pads"}, &s));
        EXPECT_EQ(s.width, c.size);
        EXPECT_NEAR(double(s.height), c.size / 2.0, 1.0);
        if (std::string(c.wrap) == "none")
            expect_true_slopes(s, CONE);
    }
}

}  // namespace
