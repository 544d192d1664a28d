# Both viewers on the demo scene, paused right after start so that every
# picture is repeatable: sky over palette terrain, the objects, the keys,
# resizes that keep the picture whole, and a clean close.
set -uo pipefail
source "$(dirname "$0")/e2e_lib.sh"
e2e_setup "$1"

e2e_tempdir
scene=$DIR
e2e_scene "$scene"
palette=$(e2e_palette_file "$scene")

start=$(e2e_shot_file start)
again=$(e2e_shot_file again)
flat=$(e2e_shot_file flat)
shot=$(e2e_shot_file shot)

for program in voxel_float voxel_fixed; do
    echo "== $program"
    # Stop the camera before its first frame: the objects stand close to the start.
    e2e_start_paused "$program" "$scene" || e2e_fail "$program: no window; stderr: $(cat "$scene/.stderr")"
    window=$WINDOW
    e2e_wait_picture "$window"

    # Pause: the same picture frame after frame.
    e2e_shot "$window" "$start"
    [ "$(e2e_shot_size "$start")" = "320x200" ] || e2e_fail "$program: picture $(e2e_shot_size "$start")"
    sleep 0.3
    e2e_shot "$window" "$again"
    cmp -s "$start" "$again" || e2e_fail "$program: the picture moves while paused"

    # "o": the terrain alone is sky over palette colours, and the overlay
    # added towers and buildings to it; "o" again brings them back.
    e2e_key "$window" o
    e2e_wait_differs "$window" "$start" "$flat" || e2e_fail "$program: 'o' changes nothing"
    e2e_check terrain "$flat" "$palette"
    e2e_check objects "$start" "$flat" "$palette"
    e2e_key "$window" o
    e2e_wait_same "$window" "$start" "$shot" || e2e_fail "$program: a second 'o' does not restore the objects"

    # "i": the near field blends cells into colours of its own.
    e2e_key "$window" i
    e2e_wait_differs "$window" "$start" "$shot" || e2e_fail "$program: 'i' changes nothing"
    e2e_check near "$shot" "$palette"
    e2e_key "$window" i
    e2e_wait_same "$window" "$start" "$shot" || e2e_fail "$program: a second 'i' does not restore the picture"

    # Digits choose the density in voxel_float and do nothing in voxel_fixed.
    # The "o" after the digit shows that the digit has been taken.
    e2e_key "$window" 9 o
    e2e_wait_differs "$window" "$start" "$shot" || e2e_fail "$program: '9o' changes nothing"
    if [ "$program" = voxel_float ]; then
        cmp -s "$shot" "$flat" && e2e_fail "$program: density 9 looks like density 1"
        e2e_key "$window" 1 o
        e2e_wait_same "$window" "$start" "$shot" || e2e_fail "$program: '1' does not restore density 1"
    else
        cmp -s "$shot" "$flat" || e2e_fail "$program: a digit changed the picture"
        e2e_key "$window" o
        e2e_wait_same "$window" "$start" "$shot" || e2e_fail "$program: 'o' does not restore the objects"
    fi

    # Left turns (its frame moves the paused camera by nothing); Right turns back.
    e2e_key "$window" Left
    e2e_wait_differs "$window" "$start" "$shot" || e2e_fail "$program: Left does not turn"
    e2e_key "$window" Right
    e2e_wait_same "$window" "$start" "$shot" || e2e_fail "$program: Right does not turn back"

    # Resizes: the terrain alone fills the new size, sky rows whole (an odd
    # width's rows unsheared), every pixel sky or palette.
    e2e_key "$window" o
    e2e_wait_same "$window" "$flat" "$shot" || e2e_fail "$program: 'o' does not remove the objects"
    for size in 321x201 640x480; do
        xdotool windowsize "$window" "${size%x*}" "${size#*x}"
        e2e_wait_steady "$window" "$size" "$shot" ||
            e2e_fail "$program: no steady $size picture ($(e2e_shot_size "$shot"))"
        [ "$(e2e_client_size "$window")" = "$size" ] || e2e_fail "$program: client area $(e2e_client_size "$window")"
        e2e_check terrain "$shot" "$palette"
    done

    # Pause again: the camera flies on.
    e2e_key "$window" Pause
    e2e_wait_differs "$window" "$shot" "$again" || e2e_fail "$program: a second Pause does not restart the camera"

    e2e_close "$window" "$PID" "$program"
done
echo "PASS"
