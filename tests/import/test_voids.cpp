// Voids: NaN and infinities of a float raster are filled as no-data is, the
// fill writes nothing outside OUTDIR (not even into the current folder), and
// away from the voids the map is the one the whole raster gives.
#include "import_fixture.h"
#include "import/grid.h"
#include <regex>

using namespace import_test;

namespace {

class Voids : public ImportTest {};

// A tilted plane with a round hill: its extremes lie in two corners.
double terrain(int i, int j) { return 400.0 + 3.0 * i + 1.5 * j + 80.0 * std::exp(-((i - 50) * (i - 50) + (j - 60) * (j - 60)) / 300.0); }

TEST_F(Voids, NotANumberAndInfinitiesAreFilledFromTheirSurroundings)
{
    struct {
        const char *name;
        double value;
    } cases[] = {{"nan", NAN}, {"inf", HUGE_VAL}, {"-inf", -HUGE_VAL}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        raster r;
        r.width = 160;
        r.height = 120;
        double v = c.value;
        r.value = [v](int i, int j, int) {
            return i >= 60 && i < 80 && j >= 40 && j < 60 ? v : 1000.0 + 0.25 * 30.0 * i - 0.1 * 30.0 * j;
        };
        fs::path input = dir / (std::string(c.name) + ".tif");
        ASSERT_TRUE(write_raster(input, r));
        scene s;
        ASSERT_TRUE(import(input, c.name, {"--wrap", "none", "--no-pads"}, &s));
        // The elevations' range, in metres.
        EXPECT_TRUE(std::regex_search(s.config, std::regex("altitudes -?[0-9.]+ a -?[0-9.]+ m;")))
            << s.config;
        EXPECT_EQ(s.config.find("inf"), std::string::npos) << s.config;
        EXPECT_EQ(s.config.find("nan"), std::string::npos) << s.config;
        // The plane's levels everywhere, the void included: each column one
        // level across the rows' small tilt, rising to the east.
        for (int y = 2; y < s.height - 2; y += 7) {
            int previous = -1;
            for (int x = 0; x < s.width; x++) {
                int h = s.h(x, y);
                ASSERT_GE(h, previous - 1) << "at " << x << ", " << y;
                previous = h;
            }
        }
        int west = s.h(55, 60), east = s.h(85, 60), inside = s.h(70, 60);
        EXPECT_GT(inside, west);
        EXPECT_LT(inside, east);
    }
}

TEST_F(Voids, AwayFromTheVoidsTheMapIsTheWholeRastersAndNothingIsWrittenElsewhere)
{
    // The same ground whole and with voids (a square and scattered cells),
    // imported at the raster's size, enlarged (cubic) and reduced (average),
    // with the seam blend; the current folder is removed before the run, so
    // that any work file there would fail the import.
    raster whole;
    whole.width = 200;
    whole.height = 180;
    whole.type = GDT_Int16;
    whole.has_nodata = true;
    whole.nodata = -32768;
    whole.value = [](int i, int j, int) { return std::floor(terrain(i, j)); };
    raster holes = whole;
    auto in_void = [](int i, int j) { return (i >= 90 && i < 130 && j >= 20 && j < 70) || (i % 37 == 5 && j % 41 == 7); };
    holes.value = [in_void](int i, int j, int) { return in_void(i, j) ? -32768.0 : std::floor(terrain(i, j)); };
    fs::path a = dir / "whole.tif", b = dir / "holes.tif";
    ASSERT_TRUE(write_raster(a, whole));
    ASSERT_TRUE(write_raster(b, holes));
    fs::path here = dir / "here";
    for (const char *size : {"200", "347", "120"}) {
        SCOPED_TRACE(size);
        std::vector<std::string> opts = {"--no-pads", "--size", size};
        scene s_whole, s_holes;
        ASSERT_TRUE(import(a, std::string("whole") + size, opts, &s_whole));
        fs::create_directory(here);
        std::vector<std::string> args = opts;
        args.push_back(b.string());
        args.push_back((dir / (std::string("holes") + size)).string());
        run_result r = run_tool(dir, args, "cd " + quote(here.string()) + " && rmdir " + quote(here.string()) + " && ");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(fs::exists(here));
        ASSERT_TRUE(read_scene(dir / (std::string("holes") + size), &s_holes));
        ASSERT_EQ(s_holes.width, s_whole.width);
        ASSERT_EQ(s_holes.height, s_whole.height);
        EXPECT_EQ(s_holes.scale, s_whole.scale);
        // Compare where no void pixel lies within four pixels of the grid
        // cells a map cell takes (two with the seam blend): the cubic
        // kernel's reach.
        grid_request request;
        request.width = whole.width;
        request.height = whole.height;
        request.cell_x_m = request.cell_y_m = 30.0;
        request.size = std::stoi(size);
        grid_plan plan;
        std::string plan_error;
        ASSERT_TRUE(plan_grid(request, &plan, &plan_error)) << plan_error;
        ASSERT_EQ(plan.out_w, s_whole.width);
        auto grid_near_void = [&](int gx, int gy) {  // gy top-down
            double px = (gx + 0.5) * plan.win_w / plan.grid_w, py = (gy + 0.5) * plan.win_h / plan.grid_h;
            for (int dj = -4; dj <= 4; dj++)
                for (int di = -4; di <= 4; di++)
                    if (in_void(int(px) + di, int(py) + dj))
                        return true;
            return false;
        };
        int differ = 0, compared = 0;
        for (int y = 0; y < s_whole.height; y++)
            for (int x = 0; x < s_whole.width; x++) {
                int gy = plan.grid_h - 1 - y;
                bool near = grid_near_void(x, gy);
                if (x < plan.blend_x)
                    near = near || grid_near_void(x + plan.out_w, gy);
                if (y < plan.blend_y)
                    near = near || grid_near_void(x, gy - plan.out_h) ||
                           (x < plan.blend_x && grid_near_void(x + plan.out_w, gy - plan.out_h));
                if (near)
                    continue;
                compared++;
                differ += s_holes.h(x, y) != s_whole.h(x, y);
            }
        EXPECT_GT(compared, s_whole.width * s_whole.height / 3);
        EXPECT_EQ(differ, 0);
    }
    EXPECT_EQ(leftovers(), 0);
}

}  // namespace
