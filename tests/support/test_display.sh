#!/bin/sh
# The display fixture of the GL and end-to-end tests: "start STATE TOP" runs
# a private Xvfb and writes its display and pid under STATE; "stop" ends it.
set -eu
action=$1 state=$2 top=$3
case $action in
start)
    mkdir -p "$state"
    # shellcheck source=/dev/null
    . "$top/scripts/xvfb.sh"
    xvfb_start
    echo "$DISPLAY" >"$state/display"
    echo "$XVFB_PID" >"$state/pid"
    echo "Xvfb $DISPLAY, pid $XVFB_PID"
    ;;
stop)
    # Waits (boundedly) for the server to go, so that the next start does
    # not find its display half taken.
    if [ -r "$state/pid" ]; then
        pid=$(cat "$state/pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
    fi
    rm -f "$state/display" "$state/pid"
    ;;
*)
    echo "usage: test_display.sh start|stop STATE_DIR SOURCE_DIR" >&2
    exit 2
    ;;
esac
