#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need (only missing ones).
set -euo pipefail

packages=(cmake ninja-build g++ make pkg-config libgtest-dev libgmock-dev
          qt6-base-dev qt6-multimedia-dev libgl1-mesa-dev fonts-dejavu-core
          curl wget python3 python3-requests chromium chromium-driver
          xvfb xauth imagemagick clang libclang-rt-14-dev
          trayer x11-utils pulseaudio pulseaudio-utils
          desktop-file-utils libqrencode-dev zbar-tools)
if [ "${1:-}" = "--bench" ]; then
    packages+=(wrk nginx-light libbenchmark-dev linux-perf)
fi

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
