#!/usr/bin/env bash
# Runs a desktop test on a real X server: a private Xvfb display, with a tray host, with none, or
# with a window manager (openbox).
# Usage: tray_x11.sh trayer|none|openbox test-program [arguments...]
set -euo pipefail
host=$1
shift

runtime=$(mktemp -d)
chmod 700 "$runtime"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$runtime"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to the descriptor.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1024x768x24 -nolisten tcp >"$runtime/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 display <&"$displayfd"
export DISPLAY=":$display"

if [ "$host" = trayer ]; then
    trayer --edge top --align right --widthtype request --height 24 >"$runtime/trayer.log" 2>&1 &
    pids+=($!)
fi
if [ "$host" = openbox ]; then
    HOME="$runtime" openbox --sm-disable >"$runtime/openbox.log" 2>&1 &
    pids+=($!)
    # A window mapped while openbox is still starting up may stay unmapped: wait until it is in
    # charge (it names its check window on the root window then).
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" && break
        sleep 0.1
    done
    export LF_WINDOW_MANAGER=openbox
    host=none  # openbox has no tray
fi

export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$runtime" LF_TRAY_HOST="$host"
"$@"
