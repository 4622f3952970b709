#!/usr/bin/env bash
# Runs a desktop test on a real X server: a private Xvfb display, with a tray host (trayer's
# XEmbed panel, or a StatusNotifier watcher on a private D-Bus session), with none, or with a
# window manager (openbox); or with the accessibility bus that screen readers use (atspi).
# sni-late and sni-never: a StatusNotifier watcher whose host registers a second after it is first
# asked for, or never.
# Usage: tray_x11.sh trayer|sni|sni-late|sni-never|none|openbox|atspi test-program [arguments...]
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
watch_args=(watch)
case "$host" in
    sni-late) watch_args=(watch 1) ;;
    sni-never) watch_args=(watch never) ;;
esac
if [[ "$host" == sni* ]] || [ "$host" = atspi ]; then
    # A private session bus: the test's tray and windows must not reach the desktop's.
    eval "$(dbus-daemon --session --fork --print-address=1 --print-pid=1 |
        { read -r address; read -r pid; echo "export DBUS_SESSION_BUS_ADDRESS='$address'; pids+=($pid)"; })"
fi
if [ "$host" = atspi ]; then
    "$(command -v at-spi-bus-launcher || echo /usr/libexec/at-spi-bus-launcher)" --launch-immediately >"$runtime/atspi.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.a11y.Bus.GetAddress \
            >/dev/null 2>&1 && break
        sleep 0.1
    done
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LF_SCREEN_READER_VIEW="$(dirname "$0")/screen_reader_view.py"
    host=none
fi
if [[ "$host" == sni* ]]; then
    export LF_SNI_HOST="$(dirname "$0")/status_notifier_host.py"
    coproc watcher { exec "$LF_SNI_HOST" "${watch_args[@]}" 2>"$runtime/watcher.log"; }
    pids+=($watcher_PID)
    read -r -t 30 ready <&"${watcher[0]}"
    [ "$ready" = ready ] || { cat "$runtime/watcher.log" >&2; exit 1; }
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

# No OpenGL driver either: the windows draw without it, and a driver's own leaks at exit must not
# decide a test (see with_weston.sh).
export QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none XDG_RUNTIME_DIR="$runtime" LF_TRAY_HOST="$host"
"$@"
