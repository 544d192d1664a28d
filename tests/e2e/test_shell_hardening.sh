# Ways the viewers once hung or misled: no display reachable (it ran unseen
# for ever), a signal while a message box is up (ignored, and the box's own
# process stayed on the screen) or while the script runs (ignored), and a
# long file name (a box wider than the screen, the name cut off).
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$1"

e2e_tempdir
scene=$DIR
e2e_scene "$scene"

# No display and no driver asked for: SDL would fall back on its offscreen
# driver; instead the window set-up fails, its message goes to standard error
# (no box can be shown), and the program ends with status 0.
for program in voxel_float voxel_fixed; do
    echo "== $program: no display"
    e2e_start "$program" "$scene" -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER
    e2e_wait_exit "$PID"
    [ "$STATUS" = "0" ] || e2e_fail "$program, no display: $STATUS"
    grep -qx 'Erro: ChoosePixelFormat falhou' "$scene/.stderr" ||
        e2e_fail "$program, no display: wrote '$(cat "$scene/.stderr")'"
done

# SIGTERM or SIGINT while the box of a fatal message is up ends the viewer
# with status 0, and neither the box nor a process of the viewer stays.
for program in voxel_float voxel_fixed; do
    for signal in TERM INT; do
        echo "== $program: SIG$signal under a box"
        e2e_tempdir
        dir=$DIR
        [ -z "$(e2e_box_ids Erro)" ] || e2e_fail "an Erro box is up before the case"
        e2e_start "$program" "$dir"  # no voxel.dat: its message
        e2e_wait_box Erro "$PID" >/dev/null ||
            e2e_fail "$program, SIG$signal: no Erro box; stderr: $(cat "$dir/.stderr")"
        children=$(pgrep -P "$PID")
        [ -n "$children" ] || echo "(the box has no process of its own here)"
        kill -"$signal" "$PID"
        e2e_wait_exit "$PID"
        [ "$STATUS" = "0" ] || e2e_fail "$program, SIG$signal under a box: $STATUS"
        for _ in $(seq 50); do
            [ -z "$(e2e_box_ids Erro)" ] && break
            sleep 0.1
        done
        [ -z "$(e2e_box_ids Erro)" ] || e2e_fail "$program, SIG$signal: the box stayed"
        # (A killed child may linger a moment as a zombie until it is reaped.)
        for child in $children; do
            for _ in $(seq 50); do
                case $(ps -o stat= -p "$child") in "" | Z*) break ;; esac
                sleep 0.1
            done
            case $(ps -o stat= -p "$child") in
            "" | Z*) ;;
            *) e2e_fail "$program, SIG$signal: process $child stayed" ;;
            esac
        done
    done
done

# SIGTERM or SIGINT while the configuration script still runs (a loop that
# only the 5 s clock would stop) ends the viewer as it ends a running one:
# at once, with status 0 and no message. SDL's handlers once only queued a
# quit that nothing took, and the script's failure box then stayed up.
for program in voxel_float voxel_fixed; do
    for signal in TERM INT; do
        echo "== $program: SIG$signal while the script runs"
        e2e_tempdir
        dir=$DIR
        printf '%s\n' 'print("a correr")' 'local s = "x" for i = 1, 20 do s = s .. s end' \
            'while true do local t = s .. "y" end' >"$dir/voxel.dat"
        e2e_start "$program" "$dir"
        for _ in $(seq 150); do
            grep -qx 'a correr' "$dir/.stdout" 2>/dev/null && break
            kill -0 "$PID" 2>/dev/null || break
            sleep 0.1
        done
        grep -qx 'a correr' "$dir/.stdout" ||
            e2e_fail "$program, SIG$signal: the script did not start; stderr: $(cat "$dir/.stderr")"
        kill -"$signal" "$PID"
        e2e_wait_exit "$PID"
        [ "$STATUS" = "0" ] || e2e_fail "$program, SIG$signal while the script runs: $STATUS"
        [ -z "$(e2e_box_ids Erro)" ] || e2e_fail "$program, SIG$signal: an Erro box is up"
        [ ! -s "$dir/.stderr" ] || e2e_fail "$program, SIG$signal: wrote '$(cat "$dir/.stderr")'"
    done
done

# A 300-character map name: the box stays within the screen (its text is
# broken into lines), and Return still ends the viewer with status 0.
screen_width=$(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1]}')
long_name=$(printf 'mapa_%.0s' $(seq 60))
for program in voxel_float voxel_fixed; do
    echo "== $program: a long map name"
    e2e_tempdir
    dir=$DIR
    cp "$scene"/* "$dir"/
    printf 'TERRENO_ALT = "%s.pcx"\nTERRENO_COR = "x"\n' "$long_name" >"$dir/voxel.dat"
    [ -z "$(e2e_box_ids Erro)" ] || e2e_fail "an Erro box is up before the case"
    e2e_start "$program" "$dir"
    box=$(e2e_wait_box Erro "$PID") || e2e_fail "$program, long name: no Erro box"
    width=$(xwininfo -id "$box" | awk '/^ *Width:/ {print $2}')
    [ "$width" -le "$screen_width" ] ||
        e2e_fail "$program, long name: a box $width pixels wide on a $screen_width-pixel screen"
    e2e_press_return "$box"
    e2e_wait_exit "$PID"
    [ "$STATUS" = "0" ] || e2e_fail "$program, long name: exit status $STATUS"
done
echo "PASS"
