#!/usr/bin/env bash
# Starts the desktop program under Xvfb, in English and in German, and saves screenshots of its
# windows into screenshots/ (the first start's language dialog and important notice included).
# Usage: [LF_SCREEN=1024x768] scripts/screenshots.sh [path/to/lanternfield]
# LF_SCREEN is the screen's size (1280x900 unless set), to see the windows on a small screen.
# The filter setup dialog, the option dialogs and the Share window are shot by their test
# programs (build/tests/ui), when those are built.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/ui/lanternfield}")
filter_shots=$PWD/build/tests/ui/ui_filter_setup_dialog_test
option_shots=$PWD/build/tests/ui/ui_option_dialogs_test
share_shots=$PWD/build/tests/ui/ui_share_window_test
out="$PWD/screenshots"
screen=${LF_SCREEN:-1280x900}
screen_width=${screen%x*}
screen_height=${screen#*x}
mkdir -p "$out"

sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
# A copy of its own keeps the settings file beside it out of the build folder.
cp "$program" "$sandbox/lanternfield"
export XDG_CONFIG_HOME="$sandbox/config" XDG_DATA_HOME="$sandbox/data"
export XDG_RUNTIME_DIR="$sandbox/runtime"
mkdir -p "$XDG_CONFIG_HOME/Lanternfield" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# Registered as installed, so that the first start asks nothing but the language.
printf '[HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\Lanternfield\\\\WebServer]\n1.0EXENameAndPath=%s\n1.0=1.0\n' \
    "$(printf '%s' "$sandbox/lanternfield" | sed 's/\\/\\\\/g')" >"$XDG_CONFIG_HOME/Lanternfield/registry"

cat >"$sandbox/press.py" <<'PYTHON'
# Presses keys on the X display (XTest): "Return", "ctrl+End", "click:X,Y" for a left click, or
# "wheel:N" for N turns of the mouse wheel downwards where the pointer is.
import ctypes, sys, time
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
display = ctypes.c_void_p(x11.XOpenDisplay(None))
def code(name):
    return x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))
xtst.XTestFakeMotionEvent(display, -1, 640, 450, 0)
for step in sys.argv[1:]:
    if step.startswith("click:"):
        x, y = (int(v) for v in step[6:].split(","))
        xtst.XTestFakeMotionEvent(display, -1, x, y, 0)
        xtst.XTestFakeButtonEvent(display, 1, True, 0)
        xtst.XTestFakeButtonEvent(display, 1, False, 0)
    elif step.startswith("wheel:"):
        for _ in range(int(step[6:])):
            xtst.XTestFakeButtonEvent(display, 5, True, 0)
            xtst.XTestFakeButtonEvent(display, 5, False, 0)
            x11.XFlush(display)
            time.sleep(0.02)
    else:
        keys = [{"ctrl": "Control_L", "alt": "Alt_L"}.get(k, k) for k in step.split("+")]
        for key in keys:
            xtst.XTestFakeKeyEvent(display, code(key), True, 0)
        for key in reversed(keys):
            xtst.XTestFakeKeyEvent(display, code(key), False, 0)
    x11.XFlush(display)
    time.sleep(0.3)
x11.XCloseDisplay(display)
PYTHON

cat >"$sandbox/session.sh" <<'SESSION'
set -u
shot() { sleep "$2"; import -window root "$out/$1.png"; }
run() { "$sandbox/lanternfield" "$@" >/dev/null 2>&1 & pid=$!; }
stop() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; }

# The main window's About button and port field, from its top-left corner, by language; on a
# screen narrower than 1,280 pixels the window takes its narrower arrangement.
if [ "$screen_width" -lt 1280 ]; then
    about_button() { case $1 in english) echo 328 577 ;; *) echo 337 577 ;; esac; }
    port_field() { case $1 in english) echo 293 454 ;; *) echo 308 454 ;; esac; }
else
    about_button() { case $1 in english) echo 532 566 ;; *) echo 552 566 ;; esac; }
    port_field() { case $1 in english) echo 294 480 ;; *) echo 309 480 ;; esac; }
fi
# Clicks at a point of the main window, wherever the stored placement put it, then presses keys.
click_in_window() {
    local x y
    read -r x y < <(xwininfo -name "Lanternfield Web Server 1.0" |
        awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}')
    python3 "$sandbox/press.py" "click:$((x + $1)),$((y + $2))" "${@:3}"
}

run                                 # first start: language dialog, then the important notice
shot 01-language-dialog 2
python3 "$sandbox/press.py" Return
shot 02-important-notice 2
python3 "$sandbox/press.py" Return
shot 03-main-window-english 1
stop
run -english -auto_start            # serving: Start disabled, Stop enabled, a few rows
sleep 2
for target in / /no/such/file "/?N=D"; do
    curl -s -o /dev/null -A "screenshot-client/1.0" "http://127.0.0.1$target" || true
done
shot 04-main-window-english-serving 1
stop
run -deutsch
shot 05-main-window-german 2
stop

# The shell's dialogs in both languages, as a copy that is not installed meets them.
rm -f "$XDG_CONFIG_HOME/Lanternfield/registry"
for language in english deutsch; do
    run -$language                  # the install question; No runs in place, after the agreement
    sleep 2
    python3 "$sandbox/press.py" n
    shot 12-agreement-$language 2
    stop
    run -$language                  # Yes: the agreement, read to its end, then the installer
    sleep 2
    python3 "$sandbox/press.py" Return
    sleep 3
    # The agreement's text and then its accept button, enabled now, from the screen's middle.
    python3 "$sandbox/press.py" "click:$((middle_x)),$((middle_y - 120))" wheel:60
    sleep 1
    python3 "$sandbox/press.py" "click:$((middle_x - 10)),$((middle_y + 167))"
    shot 13-install-splash-$language 0.2
    shot 14-installer-$language 3
    python3 "$sandbox/press.py" Escape
    shot 15-installer-quit-question-$language 1
    stop
    run -uninstall -$language
    shot 16-uninstaller-$language 2
    stop
    run -noinstall -$language       # About, where the main window shows its button
    sleep 2
    click_in_window $(about_button $language)
    shot 17-about-$language 2
    stop
    run -noinstall -$language       # Start with a port that cannot be listened on
    sleep 2
    click_in_window $(port_field $language) ctrl+a 9 9 9 9 9 Return
    shot 18-bad-port-$language 1
    stop
done
SESSION
export out sandbox screen_width middle_x=$((screen_width / 2)) middle_y=$((screen_height / 2))
xvfb-run -a -s "-screen 0 ${screen}x24" bash "$sandbox/session.sh"
if [ -x "$filter_shots" ]; then
    LF_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 ${screen}x24" \
        "$filter_shots" screenshots >/dev/null
fi
# Preferences, Minimization options and the logging configuration, by their test program.
if [ -x "$option_shots" ]; then
    LF_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 ${screen}x24" \
        "$option_shots" screenshots >/dev/null
fi
# The Share window, stopped and serving, and the main window's Share row, by its test program.
if [ -x "$share_shots" ]; then
    LF_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 ${screen}x24" \
        "$share_shots" screenshots >/dev/null
fi
echo "Screenshots in $out:"
ls "$out"
