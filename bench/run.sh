#!/usr/bin/env bash
# Builds optimised and runs every benchmark script in bench/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target lanternfield-headless
for script in bench/*.sh; do
    case "$script" in bench/run.sh|bench/common.sh) continue ;; esac
    echo "== $script"
    bash "$script"
done
