#!/usr/bin/env bash
# Installs the Debian packages that one purpose needs (only the missing ones):
#   headless  compiler and build tools: enough for lanternfield-headless
#   desktop   headless + Qt 6: the desktop program as well
#   package   desktop + what `make deb` needs to make the Debian package
#   test      everything `make test` builds and runs: the above, GoogleTest, real clients
#             (curl, wget, Chromium), Xvfb with a tray host and a window manager, PulseAudio,
#             clang for the fuzzers, the package checks (lintian, appstream, man-db), and
#             for the desktop checks a D-Bus session, AT-SPI and a Wayland compositor (weston)
#   bench     desktop + nginx, wrk, perf and Xvfb (the desktop program is measured too)
set -euo pipefail

headless=(cmake ninja-build g++ make pkg-config libqrencode-dev libdeflate-dev libssl-dev openssl
          media-types)
desktop=("${headless[@]}" qt6-base-dev qt6-multimedia-dev libgl1-mesa-dev fonts-dejavu-core)
package=("${desktop[@]}" dpkg-dev file)
case "${1:-}" in
    headless) packages=("${headless[@]}") ;;
    desktop) packages=("${desktop[@]}") ;;
    package) packages=("${package[@]}") ;;
    test)
        packages=("${package[@]}" libgtest-dev libgmock-dev curl wget python3 python3-requests
                  chromium xvfb xauth imagemagick clang libclang-rt-14-dev
                  trayer x11-utils openbox xdotool wmctrl pulseaudio pulseaudio-utils
                  desktop-file-utils lintian appstream man-db zbar-tools
                  dbus-daemon python3-dbus python3-gi python3-pyatspi at-spi2-core
                  weston qt6-wayland iproute2 unzip libarchive-tools p7zip-full)
        ;;
    bench) packages=("${desktop[@]}" python3 wrk nginx-light linux-perf xvfb xauth) ;;
    *)
        echo "usage: $0 headless|desktop|package|test|bench" >&2
        exit 2
        ;;
esac

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q "${missing[@]}"
