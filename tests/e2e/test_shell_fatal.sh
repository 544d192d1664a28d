# Fatal start-up paths of both viewers, one table: each shows one box titled
# "Erro" while the main window has drawn nothing, and dismissing it with
# Return ends the process with status 0. Then a pixel format that cannot be
# had: its message, and the program closes without a frame.
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$1"

e2e_tempdir
scene=$DIR
e2e_scene "$scene"
names=$(grep -E '^TERRENO_(ALT|COR)' "$scene/voxel.dat")

# name | voxel.dat ("-" for none)
cases=(
    "no voxel.dat|-"
    "syntax error|ESCALA = $names"
    "runtime error|ESCALA = 1 .. nil $names"
    "os.execute is not offered|os.execute('touch marker') $names"
    "no height map name|$(grep '^TERRENO_COR' "$scene/voxel.dat")"
    "no colour map name|$(grep '^TERRENO_ALT' "$scene/voxel.dat")"
    "height map file missing|TERRENO_ALT = 'nao_existe.bmp' $(grep '^TERRENO_COR' "$scene/voxel.dat")"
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
