# Sourced by the end-to-end tests: scene folders, starting a viewer, finding
# its window and message boxes, keys, screenshots and the picture checks on
# them, closing it and collecting its exit status.
# Every wait is bounded; a failure prints what was seen and ends the test.

E2E_PIDS=()
E2E_DIRS=()
E2E_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

e2e_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    local dir
    for dir in "${E2E_DIRS[@]}"; do
        rm -rf "$dir"
    done
}

# e2e_setup BUILD_DIR: checks the display and the programs, sets BUILD.
e2e_setup() {
    BUILD=$(cd "$1" && pwd) || e2e_fail "no build folder $1"
    [ -n "${DISPLAY:-}" ] || e2e_fail "DISPLAY is not set"
    xdpyinfo >/dev/null 2>&1 || e2e_fail "no X server on $DISPLAY"
    WM_DELETE="$BUILD/tests/wm_delete"
    [ -x "$WM_DELETE" ] || e2e_fail "missing $WM_DELETE"
    trap e2e_cleanup EXIT
    E2E_SHOTS=$(mktemp -d /tmp/voxel_e2e_shots.XXXXXX) || e2e_fail "mktemp"
    E2E_DIRS+=("$E2E_SHOTS")
}

# e2e_tempdir: a fresh folder in DIR, removed at exit (so not for $(...)).
e2e_tempdir() {
    DIR=$(mktemp -d /tmp/voxel_e2e.XXXXXX) || e2e_fail "mktemp"
    E2E_DIRS+=("$DIR")
}

# A small scene of the project's own: 512 x 512 8-bit BMP maps (the size the
# fixed-point program needs), a 256 x 256 24-bit BMP texture and voxel.dat.
e2e_write_small_scene() {
    python3 - "$1" <<'PY'
import struct, sys, os
out = sys.argv[1]

def bmp(path, width, height, rows, palette=None):
    bpp = 8 if palette else 24
    stride = (width * bpp // 8 + 3) & ~3
    pal = b''.join(bytes((b, g, r, 0)) for r, g, b in palette) if palette else b''
    offset = 14 + 40 + len(pal)
    data = b''.join(row + b'\0' * (stride - len(row)) for row in rows)
    header = struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bpp, 0, len(data), 2835, 2835,
                       len(palette) if palette else 0, 0)
    with open(os.path.join(out, path), 'wb') as f:
        f.write(header + info + pal + data)

n = 512
# Rolling hills that repeat across the map edges, low along x = 250.
def height(x, y):
    import math
    h = 60 + 40 * math.sin(2 * math.pi * x / n * 3) * math.cos(2 * math.pi * y / n * 2)
    return max(0, min(255, int(h + abs(x - 250) * 0.4)))
heights = [[height(x, y) for x in range(n)] for y in range(n)]
bmp('alt.bmp', n, n, [bytes(r) for r in heights], [(i, i, i) for i in range(256)])
palette = [(40 + i // 4, 90 + i // 2, 30 + i // 8) for i in range(256)]
bmp('cor.bmp', n, n, [bytes(r) for r in heights], palette)
texture = [bytes(v for x in range(256) for v in ((x * 7) & 255, (y * 5) & 255, 128))
           for y in range(256)]
bmp('Edificio.PCX', 256, 256, texture)
with open(os.path.join(out, 'voxel.dat'), 'w') as f:
    f.write('-- cena pequena dos testes\nESCALA = 0.152243\n'
            'TERRENO_ALT = "alt.bmp"\nTERRENO_COR = "cor.bmp"\n')
PY
}

# e2e_scene DIR: the demo scene when its generator is built, else the small one.
e2e_scene() {
    if [ -x "$BUILD/make_scene" ]; then
        "$BUILD/make_scene" "$1" >/dev/null || e2e_fail "make_scene failed"
    else
        e2e_write_small_scene "$1" || e2e_fail "could not write the small scene"
    fi
}

# e2e_start PROGRAM DIR [ENV=VALUE...]: starts the viewer in DIR; sets PID.
e2e_start() {
    local program=$1 dir=$2
    shift 2
    [ -x "$BUILD/$program" ] || e2e_fail "missing $BUILD/$program"
    (cd "$dir" && exec env "$@" "$BUILD/$program" >"$dir/.stdout" 2>"$dir/.stderr") &
    PID=$!
    E2E_PIDS+=("$PID")
}

# e2e_start_paused PROGRAM DIR: starts the viewer in DIR held in short time
# slices until its window shows, and presses Pause while it is stopped, so the
# key is taken before the first frame however fast the machine draws: the
# camera stays at its start. Sets PID and WINDOW.
e2e_start_paused() {
    e2e_start "$1" "$2"
    WINDOW=
    local i
    for i in $(seq 2000); do
        kill -STOP "$PID" 2>/dev/null || return 1
        # Only a mapped window takes the focus: a window found before the
        # program has mapped it would let the Pause key fall elsewhere.
        WINDOW=$(xdotool search --all --onlyvisible --pid "$PID" --name '^Horiz\. Flutuante com Z-Buffer$' 2>/dev/null | head -1)
        [ -n "$WINDOW" ] && break
        kill -CONT "$PID"
        sleep 0.003
    done
    [ -n "$WINDOW" ] || { kill -CONT "$PID"; return 1; }
    e2e_key "$WINDOW" Pause
    kill -CONT "$PID"
}

# e2e_main_window PID: the viewer's window id, waiting up to 15 s.
e2e_main_window() {
    local id i
    for i in $(seq 150); do
        id=$(xdotool search --all --onlyvisible --pid "$1" --name '^Horiz\. Flutuante com Z-Buffer$' 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# Message boxes are found by title in the whole tree (xdotool's search
# misses them).
e2e_box_ids() {
    xwininfo -root -tree | awk -v t="\"$1\":" '$2 == t {print $1}'
}

# e2e_wait_box TITLE PID: the id of a box with that title, waiting up to 15 s.
e2e_wait_box() {
    local id i
    for i in $(seq 150); do
        id=$(e2e_box_ids "$1" | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$2" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

e2e_press_return() {
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    xdotool key Return
}

# e2e_wait_exit PID: waits up to 15 s for the process to end and sets STATUS
# to its exit status, or to "still running". Not for $(...): only this shell
# can wait for its children.
e2e_wait_exit() {
    local i
    for i in $(seq 150); do
        kill -0 "$1" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$1" 2>/dev/null; then
        STATUS="still running"
        return 1
    fi
    STATUS=0
    wait "$1" || STATUS=$?
}

# e2e_colours WINDOW: how many distinct colours the window shows.
e2e_colours() {
    import -window "$1" -format '%k' info: 2>/dev/null
}

# e2e_client_size WINDOW: "WIDTHxHEIGHT" of the client area.
e2e_client_size() {
    xwininfo -id "$1" | awk '/^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w "x" h}'
}

# e2e_map_file DIR GLOBAL: the map file that DIR's voxel.dat names in
# GLOBAL (TERRENO_ALT or TERRENO_COR).
e2e_map_file() {
    local name
    name=$(sed -n "s/^$2 *= *[\"']\\(.*\\)[\"'].*/\\1/p" "$1/voxel.dat" | head -1)
    [ -n "$name" ] || e2e_fail "no $2 in $1/voxel.dat"
    echo "$1/$name"
}

# e2e_palette_file DIR: the colour map, whose palette the terrain shows.
e2e_palette_file() {
    e2e_map_file "$1" TERRENO_COR
}

# e2e_check CHECK FILE...: one of frame_check.py's picture checks.
e2e_check() {
    python3 "$E2E_HERE/frame_check.py" "$@" || e2e_fail "picture check '$1' failed"
}

# e2e_shot WINDOW FILE: a screenshot of the window's client area as PPM.
e2e_shot() {
    import -window "$1" -depth 8 "ppm:$2" 2>/dev/null || e2e_fail "no screenshot of window $1"
}

# e2e_shot_size FILE: "WIDTHxHEIGHT" of a screenshot.
e2e_shot_size() {
    identify -format '%wx%h' "$1"
}

# e2e_shot_file NAME: a path for a screenshot, removed at exit.
e2e_shot_file() {
    echo "$E2E_SHOTS/$1.ppm"
}

# e2e_key WINDOW KEY...: focuses the window and presses the keys (xdotool
# key names: Pause, Left, o, 9...).
e2e_key() {
    local window=$1
    shift
    xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    xdotool key --delay 20 "$@"
}

# e2e_wait_picture WINDOW: waits up to 5 s for a picture (more than 16
# colours) in the window.
e2e_wait_picture() {
    local colours=0
    for _ in $(seq 50); do
        colours=$(e2e_colours "$1")
        [ "${colours:-0}" -gt 16 ] && return 0
        sleep 0.1
    done
    e2e_fail "no picture in window $1 ($colours colours)"
}

# Frames are drawn back to back and a paused camera draws the same picture
# each time, so a key's effect is waited for by polling screenshots.

# e2e_wait_differs WINDOW REFERENCE OUT: up to 5 s until the window's
# picture differs from REFERENCE; the picture is left in OUT.
e2e_wait_differs() {
    for _ in $(seq 50); do
        e2e_shot "$1" "$3"
        cmp -s "$2" "$3" || return 0
        sleep 0.1
    done
    return 1
}

# e2e_wait_same WINDOW REFERENCE OUT: up to 5 s until the picture equals
# REFERENCE again.
e2e_wait_same() {
    for _ in $(seq 50); do
        e2e_shot "$1" "$3"
        cmp -s "$2" "$3" && return 0
        sleep 0.1
    done
    return 1
}

# e2e_wait_steady WINDOW SIZE OUT: up to 5 s until the picture has SIZE
# ("WxH") and two screenshots in a row agree (the new size's frames are up).
e2e_wait_steady() {
    local previous
    previous=$(e2e_shot_file steady_previous)
    rm -f "$previous"
    for _ in $(seq 50); do
        e2e_shot "$1" "$3"
        if [ "$(e2e_shot_size "$3")" = "$2" ] && cmp -s "$previous" "$3"; then
            return 0
        fi
        cp "$3" "$previous"
        sleep 0.1
    done
    return 1
}

# e2e_close WINDOW PID WHAT: a close request (as a window manager sends it)
# ends the process with status 0 and leaves no window.
e2e_close() {
    "$WM_DELETE" "$1" || e2e_fail "$3: could not send the close request"
    e2e_wait_exit "$2"
    [ "$STATUS" = "0" ] || e2e_fail "$3: after the close request: $STATUS"
    [ -z "$(xdotool search --all --pid "$2" 2>/dev/null)" ] || e2e_fail "$3: window left behind"
}
