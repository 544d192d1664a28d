#!/bin/sh
# Runs a GL or end-to-end test on the display fixture's Xvfb: "STATE CMD...".
# Without a running fixture (as when the cases are listed) CMD runs as it is.
state=$1
shift
if [ -r "$state/display" ]; then
    DISPLAY=$(cat "$state/display")
    export DISPLAY
fi
exec "$@"
