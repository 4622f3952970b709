#!/usr/bin/env bash
# Builds optimised (in its own folder, so the test builds keep their configuration) and runs the
# benchmarks: one table of ours, nginx's and Python's figures from the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLF_BUILD_UI=OFF "${launcher[@]}" >/dev/null
cmake --build build-bench -j "$(nproc)" --target lanternfield-headless
LF_BINARY=build-bench/lanternfield-headless python3 bench/bench.py
