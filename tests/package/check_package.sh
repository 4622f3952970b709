#!/usr/bin/env bash
# Checks the Debian package: its file list, the desktop entry, the metainfo and the manual pages,
# lintian, and that both programs run from the unpacked tree and keep their settings under
# $XDG_CONFIG_HOME. Usage: check_package.sh lanternfield_1.0-1_amd64.deb
set -euo pipefail
deb=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
check() {  # description, command...
    local description=$1
    shift
    if output=$("$@" 2>&1); then
        echo "ok   $description"
    else
        echo "FAIL $description"
        echo "$output" | head -40
        failed=1
    fi
}

root=$work/root
dpkg -x "$deb" "$root"
share=$root/usr/share
expected="usr/bin/lanternfield
usr/bin/lanternfield-headless
usr/share/applications/lanternfield.desktop
usr/share/doc/lanternfield/changelog.Debian.gz
usr/share/doc/lanternfield/copyright
$(for size in 16 32 48 64 128 256; do echo "usr/share/icons/hicolor/${size}x${size}/apps/lanternfield.png"; done)
usr/share/icons/hicolor/scalable/apps/lanternfield.svg
usr/share/man/man1/lanternfield-headless.1.gz
usr/share/man/man1/lanternfield.1.gz
usr/share/metainfo/example.lanternfield.WebServer.metainfo.xml"
check "the package holds exactly its files" \
    diff <(echo "$expected" | sort) <(cd "$root" && find . -type f -printf '%P\n' | sort)
check "its Depends come from the libraries and name Qt's plugins" \
    bash -c "dpkg-deb -f '$deb' Depends | grep -E 'libc6 .*libqt6widgets6.*qt6-qpa-plugins|qt6-qpa-plugins.*libqt6widgets6'"
check "it recommends Qt's Wayland plugin" \
    bash -c "dpkg-deb -f '$deb' Recommends | grep -qw qt6-wayland"
check "the desktop entry is valid" desktop-file-validate "$share/applications/lanternfield.desktop"
check "the desktop entry names the window's class" grep -qx "StartupWMClass=Lanternfield Web Server" "$share/applications/lanternfield.desktop"
check "the metainfo is valid" \
    appstreamcli validate --no-net "$share/metainfo/example.lanternfield.WebServer.metainfo.xml"
for page in lanternfield lanternfield-headless; do
    check "the manual page of $page renders without warnings" bash -c \
        "out=\$(MANWIDTH=80 man --warnings -l '$share/man/man1/$page.1.gz' 2>&1 >/dev/null); \
         [ -z \"\$out\" ] || { echo \"\$out\"; false; }"
done
check "lintian finds no errors" lintian --allow-root --fail-on error "$deb"
check "the unpacked headless program answers --help" \
    bash -c "'$root/usr/bin/lanternfield-headless' --help | grep -q -- '--folder PATH'"
check "the unpacked desktop program answers --help without a display" \
    bash -c "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '$root/usr/bin/lanternfield' \
             --help | grep -q 'or 8080 where this user may not listen on port 80'"

# Settings under $XDG_CONFIG_HOME, not beside the program: the headless program serves the
# folder and port of the settings file there, and the desktop program writes it back whole.
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME/Lanternfield" "$XDG_RUNTIME_DIR" "$work/www"
chmod 700 "$XDG_RUNTIME_DIR"
settings=$XDG_CONFIG_HOME/Lanternfield/lanternfield.LFS
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 "$here/write_settings.py" "$settings" "$work/www" 127.0.0.1 "$port"
written=$(stat -c %s "$settings")
check "the installed headless program serves what the settings file under XDG_CONFIG_HOME says" \
    bash -c "timeout -s INT 3 '$root/usr/bin/lanternfield-headless' 2>&1 >/dev/null \
             | grep -F 'serving $work/www on port $port'"
timeout 8 "$root/usr/bin/lanternfield" >/dev/null 2>&1 || true
check "the installed desktop program writes its settings file there" \
    test "$(stat -c %s "$settings")" -gt "$written"
check "nothing is written beside the programs" \
    bash -c "! ls '$root/usr/bin' | grep -v -x -e lanternfield -e lanternfield-headless"
exit $failed
