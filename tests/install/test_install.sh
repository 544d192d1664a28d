# Installs the build into a temporary prefix and checks what a user gets:
# the files in their places and valid, the launcher's errors and its exec,
# the installed viewer on the demo scene, and the package.
#   test_install.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(cd "$1" && pwd) || { echo "FAIL: no build folder $1" >&2; exit 1; }
source=$(cd "$2" && pwd)
source "$source/tests/e2e/e2e_lib.sh"
source "$source/scripts/xvfb.sh"
# The display given, or a private Xvfb when there is none (or it is gone).
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    xvfb_start || e2e_fail "no Xvfb"
fi
e2e_setup "$build"
trap 'e2e_cleanup; xvfb_stop' EXIT

e2e_tempdir
work=$DIR
# Readable by the unprivileged user of the unreadable-folder case.
chmod 755 "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    e2e_fail "cmake --install: $(tail -5 "$work/install.log")"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || e2e_fail "no project version in the cache"

echo "== installed files"
app_id=$(sed -n 's/^VOXEL_APP_ID:STRING=//p' "$build/CMakeCache.txt")
importer=$(sed -n 's/^VOXEL_IMPORT:BOOL=//p' "$build/CMakeCache.txt")
import_files=()
[ "$importer" = ON ] && import_files=(bin/voxel-import share/man/man1/voxel-import.1.gz
    share/doc/voxel-import/copyright share/doc/voxel-import/changelog.gz)
for path in bin/voxel_float bin/voxel_fixed bin/voxel-make-scene bin/voxel-view \
        share/man/man6/voxel_float.6.gz share/man/man6/voxel_fixed.6.gz \
        share/man/man6/voxel-view.6.gz share/man/man1/voxel-make-scene.1.gz \
        share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
        share/doc/voxel/copyright share/doc/voxel/changelog.gz "${import_files[@]}"; do
    [ -f "$prefix/$path" ] || e2e_fail "not installed: $path"
done
for size in 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x$size/apps/$app_id.png
    [ "$(identify -format '%m %wx%h' "$icon" 2>&1)" = "PNG ${size}x$size" ] ||
        e2e_fail "icon $icon: $(identify "$icon" 2>&1)"
    [ "$(identify -format '%k' "$icon")" -gt 256 ] || e2e_fail "icon $icon shows no picture"
    # The right way up: sky (bluer than green) along the top, land below.
    sky=$(convert "$icon" -gravity North -crop "${size}x8+0+0" +repage -format '%[fx:mean.b>mean.g]' info:)
    land=$(convert "$icon" -gravity South -crop "${size}x8+0+0" +repage -format '%[fx:mean.b>mean.g]' info:)
    [ "$sky$land" = 10 ] || e2e_fail "icon $icon: sky along the top $sky, along the bottom $land"
done
for tool in voxel-view voxel-make-scene; do
    [ "$("$prefix/bin/$tool" --version)" = "$tool $version" ] || e2e_fail "$tool --version"
done

echo "== validators"
desktop=$prefix/share/applications/$app_id.desktop
desktop-file-validate "$desktop" || e2e_fail "desktop-file-validate"
grep -qx 'Exec=voxel-view' "$desktop" || e2e_fail "the menu entry does not run voxel-view"
grep -qx "Icon=$app_id" "$desktop" || e2e_fail "the menu entry names another icon"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" >"$work/as.log" 2>&1 ||
    e2e_fail "appstreamcli: $(cat "$work/as.log")"
pages=0
for page in "$prefix"/share/man/man[16]/*; do
    out=$(mandoc -T lint -W warning "$page" 2>&1) || e2e_fail "mandoc on $page: $out"
    [ -z "$out" ] || e2e_fail "mandoc on $page: $out"
    out=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$out" ] || e2e_fail "man --warnings on $page: $out"
    pages=$((pages + 1))
done
[ "$pages" -ge 4 ] || e2e_fail "only $pages manual pages"

# The pages in docs/man are what is installed, byte for byte (the README
# sends readers to them), and each names this version, the release date of
# the changelog and its section's volume: "User Commands" or "Games Manual".
release=$(zcat "$prefix/share/doc/voxel/changelog.gz" | sed -n '1,/^ -- /s/^ -- .*  //p' | head -1)
release=$(date -u -d "$release" +%F) || e2e_fail "no release date in the changelog"
for page in "$source"/docs/man/*.[16]; do
    name=$(basename "$page")
    section=${name##*.}
    installed=$prefix/share/man/man$section/$name.gz
    if [ "$name" = voxel-import.1 ] && [ "$importer" != ON ]; then continue; fi
    zcmp -s "$installed" "$page" || e2e_fail "$installed is not docs/man/$name"
    case $section in 1) volume="User Commands" ;; 6) volume="Games Manual" ;; esac
    title=$(grep -m1 '^\.TH ' "$page")
    upper=$(basename "$name" ".$section" | tr a-z A-Z)
    [ "$title" = ".TH $upper $section $release \"voxel $version\" \"$volume\"" ] ||
        e2e_fail "docs/man/$name: $title (want version $version, date $release, \"$volume\")"
    shown=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
    head -1 <<<"$shown" | grep -qF " $volume " || e2e_fail "docs/man/$name heads: $(head -1 <<<"$shown")"
    tail -1 <<<"$shown" | grep -qF "voxel $version" || e2e_fail "docs/man/$name ends: $(tail -1 <<<"$shown")"
done

# The viewer's page states the script's limits and ESCALA's range as the
# README does.
readme_text=$(tr -s ' \n' '  ' <"$source/README.md")
page_text=$(MANWIDTH=200 man -l "$source/docs/man/voxel_float.6" 2>/dev/null | tr -s ' \n' '  ')
for fact in "at most 16 MiB" "at most 5 seconds" "5.6e-7 to 75000"; do
    grep -qF -- "$fact" <<<"$readme_text" || e2e_fail "the README no longer says '$fact'"
    grep -qF -- "$fact" <<<"$page_text" || e2e_fail "voxel_float.6 does not say '$fact'"
done

echo "== launcher errors and exec"
# A copy of the launcher beside stand-ins that record how they were run:
# the viewer writes its working folder and ends with status 7, the generator
# counts its runs and hands over to the installed one.
fake=$work/fake
mkdir -p "$fake" "$work/empty" "$work/locked" "$work/scene" "$work/fifo"
cp "$prefix/bin/voxel-view" "$fake/"
printf '#!/bin/sh\npwd >>"%s/ran"\nexit 7\n' "$work" >"$fake/voxel_float"
printf '#!/bin/sh\necho run >>"%s/made"\nexec "%s" "$@"\n' "$work" "$prefix/bin/voxel-make-scene" \
    >"$fake/voxel-make-scene"
chmod 755 "$fake"/* "$work/empty" "$work/scene"
: >"$work/scene/voxel.dat"
mkfifo "$work/fifo/voxel.dat"
: >"$work/file"
chmod 000 "$work/locked"
# As root every folder is readable: the locked case runs as nobody.
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)

launch_error() {  # EXPECTED_TEXT COMMAND...
    local want=$1 status=0
    shift
    rm -f "$work/ran"
    "$@" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 2 ] || e2e_fail "$*: status $status"
    [ "$(wc -l <"$work/err")" = 1 ] || e2e_fail "$*: stderr: $(cat "$work/err")"
    grep -qF -- "$want" "$work/err" || e2e_fail "$*: '$want' not in: $(cat "$work/err")"
    [ ! -e "$work/ran" ] || e2e_fail "$*: the viewer was started"
}
launch_error "não existe: $work/missing" "$fake/voxel-view" "$work/missing"
launch_error "não é uma pasta: $work/file" "$fake/voxel-view" "$work/file"
launch_error "sem voxel.dat: $work/empty" "$fake/voxel-view" "$work/empty"
launch_error "ilegível: $work/locked" "${as_user[@]}" "$fake/voxel-view" "$work/locked"
launch_error "não encontrado: $fake/voxel_fixed" "$fake/voxel-view" --fixed "$work/scene"
launch_error "opção desconhecida: --fast" "$fake/voxel-view" --fast "$work/scene"
launch_error "não é um arquivo comum: $work/fifo/voxel.dat" "$fake/voxel-view" "$work/fifo"
# Options after the folder count as before it; after -- all is a folder.
launch_error "não encontrado: $fake/voxel_fixed" "$fake/voxel-view" "$work/scene" --fixed
launch_error "uma pasta só, não 2" "$fake/voxel-view" "$work/scene" -- --fixed
launch_error "DISPLAY" env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$fake/voxel-view" "$work/scene"
# Displays named but with no server behind them: a local X number with no
# socket (file or abstract), a Wayland name with no socket, and both.
dead=500
while [ -e "/tmp/.X11-unix/X$dead" ] || grep -q "@/tmp/\.X11-unix/X$dead\$" /proc/net/unix; do
    dead=$((dead + 1))
done
no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work")
launch_error "não há tela: DISPLAY=:$dead.0 não responde" \
    "${no_display[@]}" DISPLAY=":$dead.0" "$fake/voxel-view" "$work/scene"
launch_error "não há tela: WAYLAND_DISPLAY=wayland-$dead não responde" \
    "${no_display[@]}" WAYLAND_DISPLAY="wayland-$dead" "$fake/voxel-view" "$work/scene"
launch_error "não há tela: DISPLAY=unix:$dead e WAYLAND_DISPLAY=wayland-$dead não respondem" \
    "${no_display[@]}" DISPLAY="unix:$dead" WAYLAND_DISPLAY="wayland-$dead" "$fake/voxel-view" "$work/scene"

status=0
(cd / && "$fake/voxel-view" "$work/scene") || status=$?
[ "$status" = 7 ] || e2e_fail "the viewer's status 7 came back as $status"
[ "$(cat "$work/ran")" = "$work/scene" ] || e2e_fail "the viewer ran in $(cat "$work/ran")"

# Stand-in sockets that answer nothing. SOCKET_NAME is a path or, with a
# leading @, an abstract name; MODE is listen (takes connections into its
# backlog, never accepts nor replies), bind (bound, not listening: refused)
# or stale (bound and given up, its file left behind).
stand_in() {  # MODE SOCKET_NAME
    python3 -c 'import socket, sys, time
mode, name = sys.argv[1], sys.argv[2]
s = socket.socket(socket.AF_UNIX)
s.bind("\0" + name[1:] if name.startswith("@") else name)
if mode == "stale":
    sys.exit(0)
if mode == "listen":
    s.listen(1)
time.sleep(300)' "$1" "$2" &
    local pid=$!
    if [ "$1" = stale ]; then
        wait "$pid"
        [ -S "$2" ] || e2e_fail "no stale socket $2"
        return
    fi
    E2E_PIDS+=("$pid")
    for _ in $(seq 50); do
        grep -qF " $2" /proc/net/unix && return 0
        sleep 0.1
    done
    e2e_fail "no stand-in socket $2"
}
# A display number with no socket of either kind, and no TCP server.
free_display() {  # FIRST
    local n=$1
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] ||
          grep -q "@/tmp/\.X11-unix/X$n\$" /proc/net/unix ||
          (exec 3<>"/dev/tcp/127.0.0.1/$((6000 + n))") 2>/dev/null; do
        n=$((n + 1))
    done
    echo "$n"
}

# Displays that look alive but do not answer: a socket file a dead server
# left behind, a socket bound but not listening, one listening that never
# accepts (given up after the launcher's wait), and a TCP display with no
# server. The viewer would only say "ChoosePixelFormat falhou".
mkdir -p /tmp/.X11-unix
stale=$(free_display $((dead + 10)))
E2E_DIRS+=("/tmp/.X11-unix/X$stale")
stand_in stale "/tmp/.X11-unix/X$stale"
bound=$(free_display $((stale + 1)))
stand_in bind "@/tmp/.X11-unix/X$bound"
silent=$(free_display $((bound + 1)))
stand_in listen "@/tmp/.X11-unix/X$silent"
tcp=$(free_display $((silent + 1)))
for display in ":$stale" ":$bound.0" "unix:$silent" "localhost:$tcp"; do
    launch_error "não há tela: DISPLAY=$display não responde" \
        "${no_display[@]}" DISPLAY="$display" "$fake/voxel-view" "$work/scene"
done
# With a Wayland display beside it, the one that answers is taken.
stand_in listen "$work/wayland-live"
launch_error "não há tela: DISPLAY=:$stale e WAYLAND_DISPLAY=wayland-$dead não respondem" \
    "${no_display[@]}" DISPLAY=":$stale" WAYLAND_DISPLAY="wayland-$dead" "$fake/voxel-view" "$work/scene"

# Displays that answer start the viewer: a listening stand-in socket for a
# Wayland name (beside an X display that does not answer), an X server on
# the abstract socket alone (as a container sharing the host's network but
# not its /tmp sees it), and this test's own local display spelled the
# other ways.
abstract=$(free_display $((tcp + 1)))
Xvfb ":$abstract" -nolisten tcp -nolisten unix -screen 0 64x64x24 >"$work/xvfb-abstract.log" 2>&1 &
E2E_PIDS+=("$!")
for _ in $(seq 100); do
    DISPLAY=":$abstract" xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
[ ! -e "/tmp/.X11-unix/X$abstract" ] || e2e_fail "the abstract-only Xvfb made a socket file"
live=("XDG_RUNTIME_DIR=$work DISPLAY=:$stale WAYLAND_DISPLAY=wayland-live"
      "DISPLAY=:$abstract")
case $DISPLAY in
    :[0-9]*)
        n=${DISPLAY#:}
        n=${n%%.*}
        live+=("DISPLAY=:$n.0" "DISPLAY=unix:$n" "DISPLAY=unix/:$n.0" "DISPLAY=:0$n") ;;
esac
for names in "${live[@]}"; do
    status=0
    # shellcheck disable=SC2086  # the names are words on purpose
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER $names "$fake/voxel-view" "$work/scene" \
        2>"$work/err" || status=$?
    [ "$status" = 7 ] || e2e_fail "$names: status $status: $(cat "$work/err")"
done

# Without xdpyinfo the launcher falls back on looking for the local
# display's socket: a number with none is refused, this test's display is
# taken.
bare=$work/bare-bin
mkdir -p "$bare"
for tool in readlink dirname grep cat env; do
    ln -s "$(command -v "$tool")" "$bare/$tool"
done
launch_error "não há tela: DISPLAY=:$dead não responde" \
    "${no_display[@]}" PATH="$bare" DISPLAY=":$dead" "$fake/voxel-view" "$work/scene"
status=0
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER PATH="$bare" "$fake/voxel-view" "$work/scene" 2>"$work/err" ||
    status=$?
[ "$status" = 7 ] || e2e_fail "without xdpyinfo, DISPLAY=$DISPLAY: status $status: $(cat "$work/err")"

# The demo scene is made once, under XDG_DATA_HOME or else ~/.local/share.
rm -f "$work/ran"
for home in "$work/data" "$work/data"; do
    XDG_DATA_HOME=$home "$fake/voxel-view" 2>/dev/null
done
HOME=$work/home XDG_DATA_HOME= "$fake/voxel-view" 2>/dev/null
printf -v want '%s\n%s\n%s' "$work/data/voxel/demo" "$work/data/voxel/demo" "$work/home/.local/share/voxel/demo"
[ "$(cat "$work/ran")" = "$want" ] || e2e_fail "demo scenes opened: $(cat "$work/ran")"
[ "$(wc -l <"$work/made")" = 2 ] || e2e_fail "the demo scene was made $(wc -l <"$work/made") times"

echo "== installed viewer on the demo scene"
HOME=$work/home2 XDG_DATA_HOME= "$prefix/bin/voxel-view" >"$work/view.out" 2>"$work/view.err" &
PID=$!
E2E_PIDS+=("$PID")
window=$(e2e_main_window "$PID") || e2e_fail "no window; stderr: $(cat "$work/view.err")"
[ -f "$work/home2/.local/share/voxel/demo/voxel.dat" ] || e2e_fail "no demo scene made"
e2e_wait_picture "$window"
e2e_close "$window" "$PID" "installed voxel-view"

echo "== the README's voxel.dat pasted into the demo scene"
readme=$work/readme
cp -r "$work/home2/.local/share/voxel/demo" "$readme"
grep -E '^    (ESCALA|TERRENO_ALT|TERRENO_COR) = ' "$source/README.md" | sed 's/^    //' >"$readme/voxel.dat"
[ "$(wc -l <"$readme/voxel.dat")" = 3 ] || e2e_fail "the README's voxel.dat: $(cat "$readme/voxel.dat")"
"$prefix/bin/voxel-view" "$readme" >"$work/view.out" 2>"$work/view.err" &
PID=$!
E2E_PIDS+=("$PID")
window=$(e2e_main_window "$PID") || e2e_fail "no window; stderr: $(cat "$work/view.err")"
e2e_wait_picture "$window"
e2e_close "$window" "$PID" "the README's voxel.dat"

echo "== packages"
# voxel holds the viewers, the launcher, the scene maker and their pages;
# voxel-import the importer and its page, and only it pulls in GDAL.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    e2e_fail "cpack: $(tail -5 "$work/cpack.log")"
deb=$(ls "$work/package"/voxel_"$version"_*.deb) || e2e_fail "no voxel package made"
debs=("$deb")
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/voxel.files"
for path in bin/voxel_float bin/voxel_fixed bin/voxel-view bin/voxel-make-scene \
        share/man/man6/voxel_float.6.gz share/man/man1/voxel-make-scene.1.gz share/doc/voxel/copyright; do
    grep -qx "./usr/$path" "$work/voxel.files" || e2e_fail "voxel package without $path"
done
! grep -q 'voxel-import' "$work/voxel.files" || e2e_fail "voxel package holds: $(grep voxel-import "$work/voxel.files")"
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libsdl2' <<<"$depends" || e2e_fail "voxel Depends: $depends"
# The launcher's display check.
grep -q 'x11-utils' <<<"$depends" || e2e_fail "voxel Depends without x11-utils: $depends"
! grep -q 'gdal' <<<"$depends" || e2e_fail "voxel Depends on GDAL: $depends"
if [ "$importer" = ON ]; then
    import_deb=$(ls "$work/package"/voxel-import_"$version"_*.deb) || e2e_fail "no voxel-import package made"
    debs+=("$import_deb")
    dpkg-deb -c "$import_deb" | awk '$6 !~ /\/$/ {print $6}' | sort >"$work/import.files"
    printf '%s\n' ./usr/bin/voxel-import ./usr/share/doc/voxel-import/changelog.gz \
        ./usr/share/doc/voxel-import/copyright ./usr/share/man/man1/voxel-import.1.gz >"$work/import.want"
    diff "$work/import.want" "$work/import.files" >"$work/import.diff" ||
        e2e_fail "voxel-import package files: $(cat "$work/import.diff")"
    grep -q 'libgdal' <<<"$(dpkg-deb -f "$import_deb" Depends)" ||
        e2e_fail "voxel-import Depends: $(dpkg-deb -f "$import_deb" Depends)"
elif ls "$work/package"/voxel-import_*.deb >/dev/null 2>&1; then
    e2e_fail "a voxel-import package from a build without the importer"
fi
lintian --fail-on error "${debs[@]}" >"$work/lintian.log" 2>&1 || e2e_fail "lintian: $(cat "$work/lintian.log")"
grep '^[EW]:' "$work/lintian.log" || true
echo "install test passed"
