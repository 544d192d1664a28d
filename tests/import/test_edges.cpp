// Edges that meet: by default the map continues across every edge, as the
// viewer's wrap shows it; --wrap none keeps the raster's own cliff there.
#include "import_fixture.h"

using namespace import_test;

namespace {

class Edges : public ImportTest {};

// Largest step between neighbouring cells inside the map along an axis, and
// the largest step across the wrap seam of that axis.
struct steps {
    int inside = 0, seam = 0;
};

steps steps_along_x(const scene &s)
{
    steps r;
    for (int y = 0; y < s.height; y++) {
        for (int x = 0; x + 1 < s.width; x++)
            r.inside = std::max(r.inside, std::abs(s.h(x + 1, y) - s.h(x, y)));
        r.seam = std::max(r.seam, std::abs(s.h(0, y) - s.h(s.width - 1, y)));
    }
    return r;
}

steps steps_along_y(const scene &s)
{
    steps r;
    for (int x = 0; x < s.width; x++) {
        for (int y = 0; y + 1 < s.height; y++)
            r.inside = std::max(r.inside, std::abs(s.h(x, y + 1) - s.h(x, y)));
        r.seam = std::max(r.seam, std::abs(s.h(x, 0) - s.h(x, s.height - 1)));
    }
    return r;
}

TEST_F(Edges, FirstAndLastRowsAndColumnsContinueEachOther)
{
    // A slope toward the north-east with ripples: nothing in it repeats.
    raster r;
    r.width = 240;
    r.height = 180;
    r.value = [](int i, int j, int) {
        return 3.0 * i - 2.0 * j + 40.0 * std::sin(i * 0.11) * std::cos(j * 0.07);
    };
    fs::path input = dir / "slope.tif";
    ASSERT_TRUE(write_raster(input, r));

    scene seamless, raw;
    ASSERT_TRUE(import(input, "seamless", {"--no-pads"}, &seamless));
    ASSERT_TRUE(import(input, "raw", {"--no-pads", "--wrap", "none"}, &raw));
    steps sx = steps_along_x(seamless), sy = steps_along_y(seamless);
    EXPECT_LE(sx.seam, sx.inside + 1) << "a cliff where the columns wrap";
    EXPECT_LE(sy.seam, sy.inside + 1) << "a cliff where the rows wrap";
    // The same steps on the raw map show the cliff the blend removes.
    steps rx = steps_along_x(raw), ry = steps_along_y(raw);
    EXPECT_GT(rx.seam, 10 * rx.inside);
    EXPECT_GT(ry.seam, 10 * ry.inside);
    EXPECT_EQ(raw.width, 240);
    EXPECT_EQ(raw.height, 180);
}

TEST_F(Edges, TheColourMapBlendsWithTheHeights)
{
    // A photo whose red rises with the column, as the height does: after the
    // blend both still agree cell by cell.
    raster dem;
    dem.width = 160;
    dem.height = 160;
    dem.value = [](int i, int, int) { return double(i); };
    raster photo = dem;
    photo.type = GDT_Byte;
    photo.bands = 3;
    photo.value = [](int i, int, int b) { return b == 1 ? double(i) * 255.0 / 159.0 : 40.0; };
    fs::path input = dir / "ramp.tif", image = dir / "ramp_rgb.tif";
    ASSERT_TRUE(write_raster(input, dem));
    ASSERT_TRUE(write_raster(image, photo));
    scene s;
    ASSERT_TRUE(import(input, "ramp", {"--no-pads", "--colour", image.string()}, &s));
    // Heights are stretched over their own range, so red is an affine
    // function of the height: fit it over the row and look at the residue.
    int y = s.height / 2;
    double n = s.width, sh = 0, sr = 0, shh = 0, shr = 0;
    std::vector<double> red(size_t(s.width));
    for (int x = 0; x < s.width; x++) {
        red[size_t(x)] = double((s.palette[s.c(x, y)] >> 16) & 255);
        double h = s.h(x, y);
        sh += h, sr += red[size_t(x)], shh += h * h, shr += h * red[size_t(x)];
    }
    double a = (n * shr - sh * sr) / (n * shh - sh * sh), b = (sr - a * sh) / n;
    EXPECT_GT(a, 0.5);
    double worst = 0;
    for (int x = 0; x < s.width; x++)
        worst = std::max(worst, std::fabs(red[size_t(x)] - (a * s.h(x, y) + b)));
    EXPECT_LE(worst, 8.0) << "colours and heights fold differently at the seam";
}

}  // namespace
