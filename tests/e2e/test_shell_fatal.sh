# Fatal start-up paths of both viewers, one table: each shows one box titled
# "Erro" while the main window has drawn nothing, and dismissing it with
# Return ends the process with status 0. A missing texture is only a warning
# ("Error") and the viewer flies on. Then a pixel format that cannot be had:
# its message, and the program closes without a frame.
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$1"

e2e_tempdir
scene=$DIR
e2e_scene "$scene"
names=$(grep -E '^TERRENO_(ALT|COR)' "$scene/voxel.dat")
alt=$(grep '^TERRENO_ALT' "$scene/voxel.dat")
cor=$(grep '^TERRENO_COR' "$scene/voxel.dat")
# Maps the viewers must refuse: the height map as a 24-bit picture, and an
# 8-bit colour map that is a quarter of the height map's size.
convert "$(e2e_map_file "$scene" TERRENO_ALT)" -type TrueColor BMP3:"$scene/alt24.bmp" &&
    convert "$(e2e_map_file "$scene" TERRENO_COR)" -crop 256x256+0+0 +repage -type Palette \
        BMP3:"$scene/cor_small.bmp" || e2e_fail "could not write the refused maps"

# name | voxel.dat ("-" for none)
cases=(
    "no voxel.dat|-"
    "syntax error|ESCALA = $names"
    "runtime error|ESCALA = 1 .. nil $names"
    "os.execute is not offered|os.execute('touch marker') $names"
    "no height map name|$cor"
    "no colour map name|$alt"
    "height map file missing|TERRENO_ALT = 'nao_existe.bmp' $cor"
    "24-bit height map|TERRENO_ALT = 'alt24.bmp' $cor"
    "colour map of the wrong size|$alt TERRENO_COR = 'cor_small.bmp'"
)

[ -z "$(e2e_box_ids Erro)" ] || e2e_fail "an Erro box is up before the tests"
for program in voxel_float voxel_fixed; do
    for entry in "${cases[@]}"; do
        name=${entry%%|*}
        script=${entry#*|}
        echo "== $program: $name"
        e2e_tempdir
        dir=$DIR
        cp "$scene"/* "$dir"/
        rm -f "$dir/voxel.dat"
        [ "$script" = "-" ] || printf '%s\n' "$script" >"$dir/voxel.dat"

        e2e_start "$program" "$dir"
        box=$(e2e_wait_box Erro "$PID") ||
            e2e_fail "$program, $name: no Erro box; stderr: $(cat "$dir/.stderr")"
        # Only one box, and the viewer's window (when it exists) is blank.
        sleep 0.3
        [ "$(e2e_box_ids Erro | wc -l)" = "1" ] || e2e_fail "$program, $name: more than one box"
        window=$(xdotool search --all --pid "$PID" --name '^Horiz' 2>/dev/null | head -1)
        if [ -n "$window" ]; then
            colours=$(e2e_colours "$window")
            [ "$colours" = "1" ] || e2e_fail "$program, $name: a frame was drawn ($colours colours)"
        fi

        e2e_press_return "$box"
        e2e_wait_exit "$PID"
        [ "$STATUS" = "0" ] || e2e_fail "$program, $name: exit status $STATUS"
        [ -z "$(e2e_box_ids Erro)" ] || e2e_fail "$program, $name: a second box came up"
        [ ! -e "$dir/marker" ] || e2e_fail "$program, $name: the script ran a command"
        [ ! -s "$dir/.stderr" ] || e2e_fail "$program, $name: wrote $(cat "$dir/.stderr")"
    done
done

# No building texture: one "Error" box, and once it is dismissed the viewer
# draws and flies on until it is closed.
shot=$(e2e_shot_file shot)
moved=$(e2e_shot_file moved)
for program in voxel_float voxel_fixed; do
    echo "== $program: no Edificio.PCX"
    e2e_tempdir
    dir=$DIR
    cp "$scene"/* "$dir"/
    rm -f "$dir/Edificio.PCX"
    e2e_start "$program" "$dir"
    box=$(e2e_wait_box Error "$PID") ||
        e2e_fail "$program, no texture: no Error box; stderr: $(cat "$dir/.stderr")"
    [ "$(e2e_box_ids Error | wc -l)" = "1" ] || e2e_fail "$program, no texture: more than one box"
    e2e_press_return "$box"
    window=$(e2e_main_window "$PID") || e2e_fail "$program, no texture: the viewer ended"
    e2e_wait_picture "$window"
    e2e_shot "$window" "$shot"
    e2e_wait_differs "$window" "$shot" "$moved" || e2e_fail "$program, no texture: the picture does not move"
    [ -z "$(e2e_box_ids Error)$(e2e_box_ids Erro)" ] || e2e_fail "$program, no texture: another box came up"
    e2e_close "$window" "$PID" "$program, no texture"
    [ ! -s "$dir/.stderr" ] || e2e_fail "$program, no texture: wrote $(cat "$dir/.stderr")"
done

# SDL's dummy video driver has no OpenGL: no window can be had, the message
# goes to standard error (no box on that driver), and the queued close
# request ends the program before any frame.
for program in voxel_float voxel_fixed; do
    echo "== $program: no OpenGL window"
    e2e_start "$program" "$scene" SDL_VIDEODRIVER=dummy
    e2e_wait_exit "$PID"
    shown=""
    if [ "$STATUS" = "still running" ]; then
        # An SDL that can show the box on this driver: dismiss it instead.
        shown=$(e2e_box_ids Erro | head -1)
        [ -n "$shown" ] || e2e_fail "$program: still running without a message"
        e2e_press_return "$shown"
        e2e_wait_exit "$PID"
    fi
    [ "$STATUS" = "0" ] || e2e_fail "$program, no OpenGL: exit status $STATUS"
    if [ -z "$shown" ]; then
        [ "$(cat "$scene/.stderr")" = "Erro: ChoosePixelFormat falhou" ] ||
            e2e_fail "$program, no OpenGL: wrote '$(cat "$scene/.stderr")'"
    fi
done
echo "PASS"
