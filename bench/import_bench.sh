#!/usr/bin/env bash
# Imports synthetic elevation rasters (Int16 GeoTIFFs in a projected system,
# made with GDAL's own tools) to the default 4096 cells and reports the wall
# time and peak memory of voxel-import (/usr/bin/time -v), each raster once
# whole and once with voids, which the import fills:
#   10 000 x 10 000: a lake of voids and 300 small ones;
#   8 000 x 8 000: one void of 2 000 x 2 000 pixels.
#
#   bench/import_bench.sh [BUILD_DIR]      default: build-bench
# Extra options for every run: IMPORT_BENCH_OPTIONS="--no-pads --wrap none" bench/import_bench.sh
# Another build of the importer (to compare): IMPORT_BENCH_TOOL=/path/to/voxel-import
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build=${1:-build-bench}

scripts/install-deps import bench
[ -x /usr/bin/time ] || { echo "import_bench: /usr/bin/time is missing (Debian package time)" >&2; exit 1; }
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
jobs=$(nproc)
[ "$jobs" -le 6 ] || jobs=6
tool=${IMPORT_BENCH_TOOL:-$build/voxel-import}
[ -n "${IMPORT_BENCH_TOOL:-}" ] || cmake --build "$build" --target voxel-import -j"$jobs"
tool=$(realpath "$tool")

work=$(mktemp -d /tmp/voxel_import_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

# A 101 x 101 grid of ridges and noise, grown to 10 000 x 10 000 by cubic
# resampling: smooth hills with detail at every scale of the small grid.
python3 - "$work/seed.asc" <<'PY'
import math, random, sys
random.seed(7)
n = 101
with open(sys.argv[1], "w") as f:
    f.write("ncols %d\nnrows %d\nxllcorner 300000\nyllcorner 5000000\ncellsize 297\nNODATA_value -32768\n" % (n, n))
    for j in range(n):
        f.write(" ".join("%d" % (900 + 700 * math.sin(i / 9.0) * math.cos(j / 13.0) + random.uniform(-150, 150))
                         for i in range(n)) + "\n")
PY
# Voids for the second raster: a lake of 2.4 km and 300 small ones, burnt in
# as no-data after the cubic growth (which would smear them otherwise).
python3 - "$work/voids.geojson" <<'PY'
import json, math, random, sys
random.seed(11)
x0, y0, side = 300000.0, 5000000.0, 297.0 * 101
def ring(cx, cy, r, k=48):
    return [[cx + r * math.cos(2 * math.pi * t / k), cy + r * math.sin(2 * math.pi * t / k)] for t in range(k + 1)]
shapes = [ring(x0 + 0.3 * side, y0 + 0.4 * side, 1200.0)]
for _ in range(300):
    shapes.append(ring(x0 + random.uniform(0, side), y0 + random.uniform(0, side), random.uniform(20, 120), 12))
features = [{"type": "Feature", "properties": {}, "geometry": {"type": "Polygon", "coordinates": [s]}} for s in shapes]
json.dump({"type": "FeatureCollection", "crs": {"type": "name", "properties": {"name": "EPSG:32633"}},
           "features": features}, open(sys.argv[1], "w"))
PY
gdal_translate -q -ot Int16 -a_srs EPSG:32633 -outsize 10000 10000 -r cubic \
  -co TILED=YES -co COMPRESS=DEFLATE "$work/seed.asc" "$work/plain.tif"
cp "$work/plain.tif" "$work/holes.tif"
gdal_rasterize -q -burn -32768 "$work/voids.geojson" "$work/holes.tif"
# 8 000 x 8 000 from the same hills, and the same with a square void of
# 2 000 x 2 000 pixels burnt in at (2000, 3000).
gdal_translate -q -ot Int16 -a_srs EPSG:32633 -outsize 8000 8000 -r cubic \
  -co TILED=YES -co COMPRESS=DEFLATE "$work/seed.asc" "$work/plain8000.tif"
cp "$work/plain8000.tif" "$work/void8000.tif"
python3 - "$work/square.geojson" <<'PY'
import json, sys
x0, y0, side = 300000.0, 5000000.0, 297.0 * 101
px = side / 8000
top = y0 + side  # north edge; rows count down from it
ring = [[x0 + 2000 * px, top - 3000 * px], [x0 + 4000 * px, top - 3000 * px], [x0 + 4000 * px, top - 5000 * px],
        [x0 + 2000 * px, top - 5000 * px], [x0 + 2000 * px, top - 3000 * px]]
json.dump({"type": "FeatureCollection", "crs": {"type": "name", "properties": {"name": "EPSG:32633"}},
           "features": [{"type": "Feature", "properties": {}, "geometry": {"type": "Polygon", "coordinates": [ring]}}]},
          open(sys.argv[1], "w"))
PY
gdal_rasterize -q -burn -32768 "$work/square.geojson" "$work/void8000.tif"

run() {
  local name=$1
  echo "== $name: $(gdalinfo "$work/$name.tif" | grep -m1 '^Size is'), $(du -h "$work/$name.tif" | cut -f1) on disk"
  rm -rf "$work/scene"
  # shellcheck disable=SC2086
  (cd "$work/cwd" && /usr/bin/time -v "$tool" --quiet ${IMPORT_BENCH_OPTIONS:-} "$work/$name.tif" "$work/scene" \
    2>"$work/time.txt") || { cat "$work/time.txt" >&2; exit 1; }
  # The import writes nothing into the folder it runs in.
  if [ -n "$(ls -A "$work/cwd")" ]; then
    echo "   left in the current folder: $(ls -A "$work/cwd" | tr '\n' ' ')"
    rm -rf "${work:?}/cwd/"* "${work:?}/cwd/".[!.]* 2>/dev/null || true
  fi
  local size
  size=$(python3 -c "import sys; d=open(sys.argv[1],'rb').read(12); print('%dx%d' % (d[8]+256*d[9]+1, d[10]+256*d[11]+1))" "$work/scene/Alturas.PCX")
  echo "   voxel-import ${IMPORT_BENCH_OPTIONS:-} -> $size cells, $(grep ESCALA "$work/scene/voxel.dat")"
  grep -E 'Elapsed \(wall clock\)|Maximum resident set size|User time|System time' "$work/time.txt"
}

mkdir "$work/cwd"
run plain
run holes
run plain8000
run void8000
