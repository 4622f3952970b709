#!/usr/bin/env bash
# Builds the Debian package lanternfield_1.0-1_amd64.deb into the repository's folder, from a
# release build of both programs and what `cmake --install` installs. With a build folder as
# argument, packages what that folder has built instead (the tests package their own build).
set -euo pipefail
cd "$(dirname "$0")/.."

folder=${1:-build-deb}
if [ $# -eq 0 ]; then
    scripts/install-deps.sh package
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLF_BUILD_TESTS=OFF \
        -DLF_QT_PCH=ON "${launcher[@]}" >/dev/null
    cmake --build "$folder" --target lanternfield lanternfield-headless lf_packaging_files
fi
# The package is described as the desktop program with a menu entry: a build without Qt has
# neither, and would install something else under that description.
if [ ! -x "$folder/ui/lanternfield" ]; then
    echo "$0: $folder has no desktop program (ui/lanternfield): it was built without Qt 6." >&2
    echo "Install qt6-base-dev (scripts/install-deps.sh package) and build again." >&2
    exit 1
fi
(cd "$folder" && cpack -G DEB >/dev/null)
cp "$folder/lanternfield_1.0-1_amd64.deb" .
echo "Built $PWD/lanternfield_1.0-1_amd64.deb (install it with: sudo apt install ./lanternfield_1.0-1_amd64.deb)"
