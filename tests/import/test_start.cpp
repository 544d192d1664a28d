// The first frame: the camera starts at a fixed cell, height and heading, so
// the importer rolls the map to start above open land. Checked on the maps
// as written and with the viewer's own renderer drawing the first frame.
#include "import_fixture.h"
#include "import/start.h"
#include "config/config.h"
#include "state/state.h"
#include "terrain/march/march.h"
#include "terrain/terrain.h"
#include "support/start_camera.h"
#include <unistd.h>

using namespace import_test;

namespace {

class Start : public ImportTest {};

// The share of the viewer's first 320 x 200 frame that is terrain, drawn by
// the float renderer from the scene in `folder`.
double first_frame_terrain(const fs::path &folder)
{
    char here[4096];
    if (!getcwd(here, sizeof here) || chdir(folder.c_str()) != 0) {
        ADD_FAILURE() << "cannot enter " << folder;
        return -1.0;
    }
    set_start_camera();
    load_config();
    view_init();
    render_terrain(false, false);
    // The sky is copied in from row sky_base_row up, its own row 0 there.
    size_t terrain = 0, pixels = size_t(view_width) * size_t(view_height);
    for (size_t i = 0; i < pixels; i++) {
        long row = long(i / size_t(view_width)) - sky_base_row;
        terrain += row < 0 || std::memcmp(frame_rgb + 3 * i, sky_rgb + 3 * (i - size_t(sky_base_row) * size_t(view_width)), 3) != 0;
    }
    release_buffers();
    EXPECT_EQ(chdir(here), 0);
    return double(terrain) / double(pixels);
}

// The highest ground under the start cell and 48 cells ahead (+y), in a
// strip five cells wide.
int ground_ahead(const scene &s)
{
    int highest = 0;
    for (int d = 0; d <= 48; d++)
        for (int side = -2; side <= 2; side++)
            highest = std::max(highest, s.h(250 + side, d));
    return highest;
}

TEST_F(Start, TheFirstFrameLooksOverLandFromAboveIt)
{
    // Each landscape has a mountain over the camera's start: the map cell
    // (250, 0), on the raster's south edge.
    // clang-format off
    struct {
        const char *name;
        int width, map_width;
        double peak;
        std::vector<std::string> options;
        std::function<double(int, int)> land;
    } cases[] = {
        {"mountain", 512, 512, 2400.0, {}, [](int, int) { return 100.0; }},
        // Ridges across the heading, steepened, on a map of 160 cells.
        {"small", 400, 160, 800.0, {"--size", "160", "--exaggeration", "11"},
         [](int i, int j) { return 400.0 + 300.0 * std::sin(j * 0.03) + 100.0 * std::cos(i * 0.05); }},
        // Hills steepened twenty times at 1024 cells.
        {"steep", 1024, 1024, 600.0, {"--exaggeration", "20"},
         [](int i, int j) {
             return 800.0 + 300.0 * std::sin(i * 0.013 + 1.0) * std::cos(j * 0.011) + 80.0 * std::sin((i + 2 * j) * 0.031);
         }},
    };
    // clang-format on
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        raster r;
        r.width = r.height = c.width;
        double top_x = (250 % c.map_width + 0.5) * c.width / c.map_width, top_y = c.width - 1.0;
        double spread = 0.1 * c.width * c.width, peak = c.peak;
        auto land = c.land;
        r.value = [=](int i, int j, int) {
            double di = std::fabs(i - top_x), dj = std::fabs(j - top_y);
            di = std::min(di, c.width - di);
            dj = std::min(dj, c.width - dj);
            return land(i, j) + peak * std::exp(-(di * di + dj * dj) / spread);
        };
        fs::path input = dir / (std::string(c.name) + ".tif");
        ASSERT_TRUE(write_raster(input, r));
        // As measured the camera starts inside the relief: the frame is all
        // ground. (No pads, which would lie elsewhere on the rolled map.)
        std::vector<std::string> options = c.options, kept = c.options;
        options.push_back("--no-pads");
        kept.push_back("--no-pads");
        kept.push_back("--no-shift");
        scene before, after;
        ASSERT_TRUE(import(input, std::string(c.name) + "_kept", kept, &before, AS_WRITTEN));
        double terrain_before = first_frame_terrain(dir / (std::string(c.name) + "_kept"));
        EXPECT_GT(terrain_before, 0.95);
        ASSERT_TRUE(import(input, c.name, options, &after, AS_WRITTEN));
        double terrain_after = first_frame_terrain(dir / c.name);
        std::printf("%s: shift %d, %d; ground ahead %d then %d (eye 190); terrain %.1f %% then %.1f %% of the "
                    "first frame\n",
                    c.name, after.shift_x, after.shift_y, ground_ahead(before), ground_ahead(after),
                    100.0 * terrain_before, 100.0 * terrain_after);
        EXPECT_LT(ground_ahead(after), 190);
        EXPECT_GT(terrain_after, 0.05);
        EXPECT_LT(terrain_after, 0.9);
        // The roll moves the landscape and changes nothing else.
        after.unshift();
        EXPECT_EQ(after.heights, before.heights);
    }
}

TEST_F(Start, AGoodStartIsKept)
{
    // A valley along the heading through the start: nothing to mend.
    raster r;
    r.width = r.height = 512;
    r.value = [](int i, int, int) { return 300.0 + 0.02 * std::pow(i - 250.0, 2); };
    fs::path input = dir / "valley.tif";
    ASSERT_TRUE(write_raster(input, r));
    scene s;
    ASSERT_TRUE(import(input, "valley", {}, &s, AS_WRITTEN));
    EXPECT_EQ(s.shift_x, 0);
    EXPECT_EQ(s.shift_y, 0);
    EXPECT_LT(ground_ahead(s), 190);
}

TEST(StartChoice, GroundOutOfTheViewersReachIsSaid)
{
    // A plain at 100 height units with a gentle swell: at ESCALA 5 the 256
    // cells the viewer marches reach 26 units below the eye (190) at most,
    // so no start shows ground; at the default scale every start does.
    const int n = 512;
    std::vector<float> plain(size_t(n) * n);
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n; x++)
            plain[size_t(y) * n + size_t(x)] = 100.0f + 3.0f * std::sin(x * 6.2831853f / n) * std::cos(y * 6.2831853f / n);
    struct {
        double scale;
        bool ground;
    } cases[] = {{5.0, false}, {0.152243, true}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.scale);
        start_choice choice = start_choose(plain, n, n, c.scale);
        EXPECT_EQ(choice.any_ground, c.ground);
        EXPECT_TRUE(choice.view.clear());
    }
}

TEST_F(Start, NoOpenGroundAnywhereIsSaid)
{
    // A plateau above the eye with one pit: the camera cannot start in the open.
    raster r;
    r.width = r.height = 200;
    r.value = [](int i, int j, int) { return i == 50 && j == 50 ? 0.0 : 1000.0; };
    fs::path input = dir / "plateau.tif";
    ASSERT_TRUE(write_raster(input, r));
    run_result run = run_tool(dir, {"--wrap", "none", input.string(), (dir / "plateau").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("nenhum lugar do mapa tem chão aberto"), std::string::npos) << run.err;
}

}  // namespace
