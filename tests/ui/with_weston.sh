#!/usr/bin/env bash
# Runs a desktop test in a Wayland session: weston's headless back-end, a compositor that needs
# no GPU and no screen.
# Usage: with_weston.sh test-program [arguments...]
set -euo pipefail

runtime=$(mktemp -d)
chmod 700 "$runtime"
weston_pid=
cleanup() {
    if [ -n "$weston_pid" ]; then
        kill "$weston_pid" 2>/dev/null || true
        wait "$weston_pid" 2>/dev/null || true
    fi
    rm -rf "$runtime"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR="$runtime"
weston --backend=headless-backend.so --socket=wayland-lf --idle-time=0 \
    >"$runtime/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 300); do
    [ -S "$runtime/wayland-lf" ] && break
    sleep 0.1
done
[ -S "$runtime/wayland-lf" ] || { cat "$runtime/weston.log" >&2; exit 1; }

unset DISPLAY
# The desktop program draws its widgets in shared memory and needs no EGL; Qt's Wayland plugin
# still loads the system's EGL driver for its default buffer integration, and some driver
# versions leak at exit from a library already unloaded, which no leak suppression can name.
# An integration that does not exist makes Qt fall back to shared memory, so no driver loads and
# every allocation left is the program's own, whatever the driver's version.
export WAYLAND_DISPLAY=wayland-lf QT_QPA_PLATFORM=wayland QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none
"$@"
