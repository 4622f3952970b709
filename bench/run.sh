#!/usr/bin/env bash
# Builds optimised (in its own folder, so the test builds keep their configuration) and runs the
# benchmarks: one table of ours, nginx's and Python's figures from the same run, and the desktop
# program beside the headless one; then HTTPS beside nginx with the same certificate.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLF_BUILD_TESTS=OFF \
    -DLF_BUILD_BENCH=ON "${launcher[@]}" >/dev/null
targets=(lanternfield-headless lf-bench-settings lf-floor-server)
desktop=""
# Without Qt the build has no desktop program, and the bench leaves its figures out.
if [ -d build-bench/ui ]; then
    targets+=(lanternfield lf-list-bench)
    desktop=build-bench/ui/lanternfield
fi
cmake --build build-bench -j "$(nproc)" --target "${targets[@]}"
LF_BINARY=build-bench/lanternfield-headless LF_DESKTOP="$desktop" \
    LF_BENCH_TOOLS=build-bench/bench python3 bench/bench.py
LF_BINARY=build-bench/lanternfield-headless python3 bench/upload_bench.py
LF_BINARY=build-bench/lanternfield-headless python3 bench/https_bench.py
