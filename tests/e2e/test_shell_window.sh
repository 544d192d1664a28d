# Both viewers on a scene: the window's title, class and 320 x 200 client
# area, frames being drawn, and a close request (or SIGTERM) ending the
# process with status 0.
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$1"

e2e_tempdir
scene=$DIR
e2e_scene "$scene"
first=$(e2e_shot_file first)
second=$(e2e_shot_file second)

for program in voxel_float voxel_fixed; do
    echo "== $program"
    e2e_start "$program" "$scene"
    window=$(e2e_main_window "$PID") || e2e_fail "$program: no window; stderr: $(cat "$scene/.stderr")"

    size=$(e2e_client_size "$window")
    [ "$size" = "320x200" ] || e2e_fail "$program: client area $size"
    class=$(xprop -id "$window" WM_CLASS)
    [[ "$class" == *'"voxel"'* ]] || e2e_fail "$program: $class"
    xprop -id "$window" WM_PROTOCOLS | grep -q WM_DELETE_WINDOW ||
        e2e_fail "$program: the window takes no close requests"
    [ -z "$(e2e_box_ids Error)$(e2e_box_ids Erro)" ] || e2e_fail "$program: a message box is up"

    # Frames are drawn: the window shows a picture, and it changes as the
    # camera flies on.
    e2e_wait_picture "$window"
    e2e_shot "$window" "$first"
    e2e_wait_differs "$window" "$first" "$second" || e2e_fail "$program: the picture does not move"

    e2e_close "$window" "$PID" "$program"

    # SIGTERM arrives as a quit: the same clean end.
    e2e_start "$program" "$scene"
    e2e_main_window "$PID" >/dev/null || e2e_fail "$program: no window on the second start"
    kill -TERM "$PID"
    e2e_wait_exit "$PID"
    [ "$STATUS" = "0" ] || e2e_fail "$program: after SIGTERM: $STATUS"
done
echo "PASS"
