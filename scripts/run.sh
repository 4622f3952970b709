#!/usr/bin/env bash
# Builds and starts the program: the desktop window where there is a display, otherwise the
# headless server (serving the current folder on port 8080 unless flags say otherwise).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/ui/lanternfield ]; then
    exec build/ui/lanternfield "$@"
fi
if [ $# -eq 0 ]; then
    set -- --folder "$PWD" --port 8080
fi
exec build/lanternfield-headless "$@"
