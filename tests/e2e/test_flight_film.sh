# make_flight films voxel_float's own frames of the flight from the start of
# the demo scene into a looping GIF of the asked size and length, where the
# camera moves from frame to frame; usage errors end with 2, a missing scene
# with 1 and no file.
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$1"
FILM="$BUILD/make_flight"
[ -x "$FILM" ] || e2e_fail "missing $FILM"
e2e_tempdir
work=$DIR
e2e_scene "$work/scene"

for args in "" "--size 96 $work/scene $work/x.gif" "--size 8x8 $work/scene $work/x.gif" \
            "--frames 0 $work/scene $work/x.gif" "--bogus 1 $work/scene $work/x.gif" "$work/scene"; do
    # shellcheck disable=SC2086
    "$FILM" $args >/dev/null 2>&1
    status=$?
    [ "$status" -eq 2 ] || e2e_fail "make_flight $args: status $status, want 2"
done
"$FILM" --help | grep -q '^uso: make_flight' || e2e_fail "--help shows no usage"

"$FILM" "$work/none" "$work/none.gif" 2>/dev/null
status=$?
[ "$status" -eq 1 ] || e2e_fail "missing scene: status $status, want 1"
[ ! -e "$work/none.gif" ] || e2e_fail "missing scene: a file was written"

# A relative output path is the caller's, not the scene folder's.
(cd "$work" && "$FILM" --size 96x60 --frames 4 --every 2 scene film.gif) >/dev/null ||
    e2e_fail "make_flight failed"
film=$work/film.gif
[ -s "$film" ] || e2e_fail "no film written"
[ "$(head -c 6 "$film")" = "GIF89a" ] || e2e_fail "not a GIF89a file"
grep -q 'NETSCAPE2.0' "$film" || e2e_fail "the film does not loop"
frames=$(identify "$film" | wc -l)
[ "$frames" -eq 4 ] || e2e_fail "$frames frames, want 4"
convert -coalesce "$film" "$work/frame-%d.ppm" || e2e_fail "the film does not decode"
for k in 0 1 2 3; do
    size=$(identify -format '%wx%h' "$work/frame-$k.ppm")
    [ "$size" = "96x60" ] || e2e_fail "frame $k is $size, want 96x60"
done
# Sky, terrain and objects: far more than a handful of colours.
colours=$(identify -format '%k' "$work/frame-0.ppm")
[ "$colours" -gt 24 ] || e2e_fail "frame 0 has $colours colours"
cmp -s "$work/frame-0.ppm" "$work/frame-3.ppm" && e2e_fail "the camera does not move"
echo "ok: $frames frames of 96x60, $colours colours in the first"
