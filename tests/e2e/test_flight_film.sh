# make_flight films voxel_float's own frames of the flight from the start of
# the demo scene into a looping GIF of the asked size and length, where the
# camera moves from frame to frame; usage errors end with 2 and say what is
# wrong, a missing scene or an unwritable output with 1 and no file.
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$1"
FILM="$BUILD/make_flight"
[ -x "$FILM" ] || e2e_fail "missing $FILM"
e2e_tempdir
work=$DIR
e2e_scene "$work/scene"

# Usage errors: the bad value and its limit, then the synopsis; status 2.
usage_cases=(
    "|espera PASTA_DA_CENA e SAIDA.gif, não 0 argumentos"
    "$work/scene|espera PASTA_DA_CENA e SAIDA.gif, não 1 argumento"
    "--frames 100000 $work/scene $work/x.gif|--frames 100000: o valor deve ser um número inteiro de 1 a 1000"
    "--frames 0 $work/scene $work/x.gif|--frames 0: o valor deve ser um número inteiro de 1 a 1000"
    "--every 0 $work/scene $work/x.gif|--every 0: o valor deve ser um número inteiro de 1 a 100"
    "--delay 1 $work/scene $work/x.gif|--delay 1: o valor deve ser um número inteiro de 2 a 1000"
    "--size 8000x8000 $work/scene $work/x.gif|--size 8000x8000: o tamanho deve ser LxA, largura e altura de 16 a 4096 pixels"
    "--size 96 $work/scene $work/x.gif|--size 96: o tamanho deve ser LxA, largura e altura de 16 a 4096 pixels"
    "--size 8x8 $work/scene $work/x.gif|--size 8x8: o tamanho deve ser LxA, largura e altura de 16 a 4096 pixels"
    "--bogus 1 $work/scene $work/x.gif|opção desconhecida: --bogus"
    "$work/scene $work/x.gif --frames|espera PASTA_DA_CENA e SAIDA.gif, não 3 argumentos"
    "--frames|--frames sem valor"
)
for case in "${usage_cases[@]}"; do
    args=${case%%|*}
    want=${case#*|}
    # shellcheck disable=SC2086
    "$FILM" $args >/dev/null 2>"$work/usage.err"
    status=$?
    [ "$status" -eq 2 ] || e2e_fail "make_flight $args: status $status, want 2"
    [ "$(sed -n 1p "$work/usage.err")" = "make_flight: $want" ] ||
        e2e_fail "make_flight $args: said '$(cat "$work/usage.err")', want 'make_flight: $want'"
    sed -n 2p "$work/usage.err" | grep -q '^uso: make_flight' || e2e_fail "make_flight $args: no synopsis"
done
[ ! -e "$work/x.gif" ] || e2e_fail "a usage error wrote a file"
"$FILM" --help | grep -q '^uso: make_flight' || e2e_fail "--help shows no usage"
"$FILM" --help | grep -qF -- '--frames de 1 a 1000' || e2e_fail "--help shows no limits"

"$FILM" "$work/none" "$work/none.gif" 2>/dev/null
status=$?
[ "$status" -eq 1 ] || e2e_fail "missing scene: status $status, want 1"
[ ! -e "$work/none.gif" ] || e2e_fail "missing scene: a file was written"

# An output that cannot be written: the file and the system's reason, in
# the program's language, status 1, and nothing left behind.
mkdir "$work/out.gif"
unwritable=(
    "$work/missing/film.gif|não foi possível gravar $work/missing/film.gif: No such file or directory"
    "$work/out.gif|não foi possível gravar $work/out.gif: Is a directory"
)
for case in "${unwritable[@]}"; do
    out=${case%%|*}
    want=${case#*|}
    LC_ALL=C "$FILM" --size 32x20 --frames 1 --every 1 "$work/scene" "$out" >/dev/null 2>"$work/write.err"
    status=$?
    [ "$status" -eq 1 ] || e2e_fail "unwritable $out: status $status, want 1"
    [ "$(cat "$work/write.err")" = "make_flight: $want" ] ||
        e2e_fail "unwritable $out: said '$(cat "$work/write.err")', want 'make_flight: $want'"
done
[ ! -e "$work/missing" ] || e2e_fail "the missing folder was made"

# SIGTERM while the script runs or while the film is being made ends the
# tool at once, by the signal (not with the success status), and no file is
# left: a film cut short is no film.
mkdir "$work/looping"
printf '%s\n' 'print("a correr")' 'local s = "x" for i = 1, 20 do s = s .. s end' \
    'while true do local t = s .. "y" end' >"$work/looping/voxel.dat"
for case in "looping|--size 32x20 --frames 1" "scene|--size 320x200 --frames 1000 --every 100"; do
    folder=${case%%|*}
    args=${case#*|}
    # shellcheck disable=SC2086
    "$FILM" $args "$work/$folder" "$work/cut.gif" >"$work/cut.out" 2>&1 &
    pid=$!
    sleep 1.5
    kill -0 "$pid" 2>/dev/null || e2e_fail "make_flight on $folder ended before the signal: $(cat "$work/cut.out")"
    kill -TERM "$pid"
    e2e_wait_exit "$pid"
    [ "$STATUS" = 143 ] || e2e_fail "SIGTERM to make_flight on $folder: status $STATUS, want 143"
    [ ! -e "$work/cut.gif" ] || e2e_fail "SIGTERM to make_flight on $folder left a file"
done

# A relative output path is the caller's, not the scene folder's; the film
# takes the usual mode under the caller's umask.
(cd "$work" && umask 022 && "$FILM" --size 96x60 --frames 4 --every 2 scene film.gif) >/dev/null ||
    e2e_fail "make_flight failed"
film=$work/film.gif
[ -s "$film" ] || e2e_fail "no film written"
[ "$(stat -c %a "$film")" = 644 ] || e2e_fail "film made with mode $(stat -c %a "$film") under umask 022, want 644"
(umask 027 && "$FILM" --size 32x20 --frames 1 --every 1 "$work/scene" "$work/private.gif") >/dev/null ||
    e2e_fail "make_flight failed under umask 027"
[ "$(stat -c %a "$work/private.gif")" = 640 ] ||
    e2e_fail "film made with mode $(stat -c %a "$work/private.gif") under umask 027, want 640"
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
