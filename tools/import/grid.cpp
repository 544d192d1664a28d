// Grid planning: square cells in metres over the window, the longer side set
// by --size, by the cap or by the raster's finest resolution.
#include "import/grid.h"
#include <cmath>

int grid_blend(int n, bool seamless)
{
    // An eighth of the map fades into the opposite edge; tiny maps keep all.
    return seamless && n >= 16 ? n / 8 : 0;
}

// The smallest grid whose map, after the blend, has at least n cells.
static int grid_for_map(int n, bool seamless)
{
    int g = n;
    while (g - grid_blend(g, seamless) < n)
        g++;
    return g;
}

static int cells_over(double extent, double cell)
{
    double n = std::floor(extent / cell + 0.5);
    return n < 1.0 ? 1 : (n > 1e9 ? 1000000000 : int(n));
}

bool plan_grid(const grid_request &r, grid_plan *plan, std::string *error)
{
    if (r.width < 1 || r.height < 1 || r.width > 100000000 || r.height > 100000000) {
        *error = "tamanho de raster absurdo";
        return false;
    }
    grid_plan p;
    double ex = double(r.width) * r.cell_x_m, ey = double(r.height) * r.cell_y_m;
    if (r.fixed) {
        double side = ex < ey ? ex : ey;
        p.win_w = side / r.cell_x_m;
        p.win_h = side / r.cell_y_m;
        p.win_x = (double(r.width) - p.win_w) * 0.5;
        p.win_y = (double(r.height) - p.win_h) * 0.5;
        p.grid_w = p.grid_h = grid_for_map(r.fixed_size, r.seamless);
        p.cell_m = side / double(p.grid_w);
    } else {
        p.win_w = double(r.width);
        p.win_h = double(r.height);
        bool wide = ex >= ey;
        double longer = wide ? ex : ey, shorter = wide ? ey : ex;
        double finest = r.cell_x_m < r.cell_y_m ? r.cell_x_m : r.cell_y_m;
        int natural_grid = cells_over(longer, finest);
        int natural_map = natural_grid - grid_blend(natural_grid, r.seamless);
        int grid_long;
        if (r.size > 0)
            grid_long = grid_for_map(r.size, r.seamless);
        else if (natural_map > r.cap)
            grid_long = grid_for_map(r.cap, r.seamless);
        else
            grid_long = natural_grid;
        p.cell_m = longer / double(grid_long);
        int grid_short = cells_over(shorter, p.cell_m);
        p.grid_w = wide ? grid_long : grid_short;
        p.grid_h = wide ? grid_short : grid_long;
    }
    p.blend_x = grid_blend(p.grid_w, r.seamless);
    p.blend_y = grid_blend(p.grid_h, r.seamless);
    p.out_w = p.grid_w - p.blend_x;
    p.out_h = p.grid_h - p.blend_y;
    if (p.out_w < 1 || p.out_h < 1 || p.grid_w > 65535 || p.grid_h > 65535 ||
        double(p.grid_w) * double(p.grid_h) > 400e6) {
        *error = "tamanho de mapa absurdo " + std::to_string(p.grid_w) + " x " + std::to_string(p.grid_h);
        return false;
    }
    *plan = p;
    return true;
}
