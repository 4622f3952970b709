#!/usr/bin/env bash
# Builds and starts one program, installing the Debian packages it needs first: the desktop
# window where there is a display, otherwise the headless server for the current folder on
# port 8080. Flags that begin with "--" are the headless program's, so they start it even where
# there is a display. With --build-only, builds both programs (as far as the installed packages
# allow) and installs nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

folder=build-run
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
configure() {
    # A release build without tests or debug information, with Qt's common headers
    # precompiled: the quickest way from a fresh clone to a running program.
    cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLF_BUILD_TESTS=OFF \
        -DLF_QT_PCH=ON "${launcher[@]}"
}

if [ "${1:-}" = "--build-only" ]; then
    configure
    cmake --build "$folder"
    exit 0
fi

program=headless
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    program=desktop
    for argument in "$@"; do
        [[ $argument == --* ]] && program=headless
    done
fi
scripts/install-deps.sh "$program"
configure
if [ "$program" = desktop ]; then
    cmake --build "$folder" --target lanternfield
    exec "$folder/ui/lanternfield" "$@"
fi
cmake --build "$folder" --target lanternfield-headless
if [ $# -eq 0 ]; then
    set -- --folder "$PWD" --port 8080
fi
exec "$folder/lanternfield-headless" "$@"
