# Both viewers start in folders that voxel-import made from a GeoTIFF (hills
# in a projected system, GDAL's own tools writing it, a mountain over the
# camera's start) and show its terrain from above: every pixel sky or a
# colour of the imported palette, much of it terrain, with sky above.
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$1"
IMPORT="$BUILD/voxel-import"
[ -x "$IMPORT" ] || e2e_fail "missing $IMPORT"
command -v gdal_translate >/dev/null || e2e_fail "gdal_translate is missing (gdal-bin)"

e2e_tempdir
work=$DIR
python3 - "$work/dem.asc" <<'PY' || e2e_fail "could not write the grid"
import math, sys
w, h = 700, 600
with open(sys.argv[1], "w") as f:
    f.write("ncols %d\nnrows %d\nxllcorner 400000\nyllcorner 4500000\ncellsize 30\nNODATA_value -9999\n" % (w, h))
    for j in range(h):
        # A mountain on the south edge where the camera starts (map cell
        # (250, 0) of both imports): the importer must roll it out of the way.
        f.write(" ".join("%.1f" % (600 + 400 * math.sin(i / 45.0) * math.cos(j / 60.0) + 150 * math.sin((i + 2 * j) / 23.0)
                                   + 2500 * math.exp(-((i - 310) ** 2 + (j - h) ** 2) / 30000.0))
                         for i in range(w)) + "\n")
PY
gdal_translate -q -a_srs EPSG:32633 "$work/dem.asc" "$work/dem.tif" || e2e_fail "gdal_translate failed"

"$IMPORT" --quiet "$work/dem.tif" "$work/float" || e2e_fail "voxel-import failed"
"$IMPORT" --quiet --fixed "$work/dem.tif" "$work/fixed" || e2e_fail "voxel-import --fixed failed"

shot=$(e2e_shot_file shot)
flat=$(e2e_shot_file flat)

for program in voxel_float voxel_fixed; do
    scene="$work/${program#voxel_}"
    echo "== $program in $scene"
    palette=$(e2e_palette_file "$scene")
    e2e_start_paused "$program" "$scene" || e2e_fail "$program: no window; stderr: $(cat "$scene/.stderr")"
    window=$WINDOW
    e2e_wait_picture "$window"
    e2e_shot "$window" "$shot"
    # Without the objects the picture is sky over the imported terrain.
    e2e_key "$window" o
    e2e_wait_differs "$window" "$shot" "$flat" || e2e_fail "$program: 'o' changes nothing"
    e2e_check terrain "$flat" "$palette"
    python3 - "$E2E_HERE" "$flat" "$palette" <<'PY' || e2e_fail "$program: too little terrain in the picture"
import sys
sys.path.insert(0, sys.argv[1])
import frame_check
width, height, rows = frame_check.read_ppm(sys.argv[2])
palette = frame_check.read_palette(sys.argv[3])
sky_count, sky = frame_check.sky_rows_from_top(width, height, rows)
terrain = sum(1 for row in rows for p in row if p in palette and p not in sky)
colours = len(set(p for row in rows for p in row if p in palette and p not in sky))
print("%s: %d terrain pixels of %d, %d terrain colours" % (sys.argv[2], terrain, width * height, colours))
sys.exit(0 if terrain >= width * height // 5 and colours >= 8 else 1)
PY
    e2e_close "$window" "$PID" "$program"
done
echo "PASS"
